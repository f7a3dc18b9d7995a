#pragma once

#include <QByteArray>

// A sound JPEG photo (96 x 64, varied enough to fill its scan with data) and two damaged copies that the
// decoder still turns into a picture, with its warnings: one cut off in the middle of the scan, one with
// a run of its entropy-coded data overwritten.
QByteArray soundJpeg();
QByteArray truncatedJpeg();
QByteArray jpegWithCorruptScan();
