#pragma once

#include "Picture.h"

#include <QByteArray>

#include <string>

namespace picture {

// The bytes of a photo file for this picture, by its kind. Raises contacts::IoError when the encoder
// fails (a picture without pixels, a JPEG side over 65500).
QByteArray encodePhoto(const Picture& picture);

// Writes the photo file whole (replaceFileWhole): a crash leaves the old photo or the new one, and any
// failure, the encoder's included, leaves the old one untouched. Raises contacts::IoError.
void writePhotoFile(const Picture& picture, const std::string& path);

// Reads a photo file by its content (bitmap or JPEG, never by name) into a JPEG picture.
// Raises contacts::IoError when the file cannot be read, PhotoFormatError when it holds no picture,
// is no plain file (a pipe, a device) or is far larger than any photo.
Picture readPhotoFile(const std::string& path);

// Removes a photo file; a missing file is no error, and any other failure is ignored.
void removePhotoFile(const std::string& path);

} // namespace picture
