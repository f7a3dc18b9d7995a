/*
 * Builds JPEG samples in memory: a patterned 96 x 64 image encoded at quality 90, then copies
 * damaged either by cutting at 60 percent of its length or by zeroing bytes inside the
 * entropy-coded scan.
 */
#include "DamagedJpeg.h"

#include <QBuffer>
#include <QImage>

QByteArray soundJpeg() {
    QImage image(96, 64, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The colour changes from pixel to pixel so the scan holds enough data for both kinds
            // of damage to land inside it.
            image.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 90)) {
        qFatal("cannot encode the sample JPEG");
    }
    return bytes;
}

QByteArray truncatedJpeg() {
    const QByteArray sound = soundJpeg();
    return sound.left(sound.size() * 6 / 10);
}

QByteArray jpegWithCorruptScan() {
    QByteArray bytes = soundJpeg();
    const qsizetype scanHeader = bytes.indexOf(QByteArray::fromHex("FFDA"));
    if (scanHeader < 0) {
        qFatal("the sample JPEG has no scan");
    }
    // The length after the FFDA start-of-scan marker is big-endian and counts its own two bytes,
    // so the coded data starts at marker + 2 + length; eight bytes are zeroed four bytes into it.
    const int headerLength =
        (static_cast<uchar>(bytes[scanHeader + 2]) << 8) | static_cast<uchar>(bytes[scanHeader + 3]);
    const qsizetype data = scanHeader + 2 + headerLength;
    bytes.replace(data + 4, 8, QByteArray(8, '\0'));
    return bytes;
}
