#pragma once

#include <Magick++.h>

#include <QImage>
#include <QSize>
#include <QString>

namespace photoimport {

// Reads the first picture of a file (first frame, page or level) with the decoder forced to the format
// its name and content were recognised as. The result is 8-bit-per-channel sRGB without alpha.
// Raises picture::CannotLoadPicture when the file cannot be opened or no format matches; any other
// failure (a broken file, a picture over the decoder's limits, no picture at all) raises a
// std::exception whose text is meant for the user.
// A valid previewSize lets a JPEG be decoded at a reduced scale no smaller than that size: for previews
// only, the import itself works on the full picture.
// initializePhotoDecoder() must have run.
Magick::Image decodeFirstPicture(const QString& path, QSize previewSize = QSize());

// The pixels of a decoded picture as a 24-bit RGB image.
QImage toRgbImage(Magick::Image decoded);

} // namespace photoimport
