#pragma once

#include "Picture.h"

#include <QByteArray>

#include <string>

namespace picture {

// The bytes of a photo file for this picture, by its kind.
QByteArray EncodePhoto(const Picture& picture);

// Writes the photo file whole: a temporary file in the same folder, synced, then renamed over the
// old one, so a crash leaves the old photo or the new one. Raises contacts::IoError.
void WritePhotoFile(const Picture& picture, const std::string& path);

// Reads a photo file by its content (bitmap or JPEG, never by name) into a JPEG picture.
// Raises contacts::IoError when the file cannot be read, PhotoFormatError when it holds no picture.
Picture ReadPhotoFile(const std::string& path);

// Removes a photo file; a missing file is no error, and any other failure is ignored.
void RemovePhotoFile(const std::string& path);

} // namespace picture
