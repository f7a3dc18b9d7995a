#pragma once

#include <QImage>
#include <QString>

namespace photoimport {

// The whole import of one picture file: detect and decode its first picture, fit it to the photo box,
// resample it at full size with the Mitchell filter and sharpen the result (amount 3.0).
// Raises picture::CannotLoadPicture when no format matches or the file cannot be opened; any other
// failure (decoding, limits, a fitted side below 3) raises a std::exception with the text for the user.
// Every working picture is released on the way out, whichever way that is.
QImage importPhotoFile(const QString& path);

} // namespace photoimport
