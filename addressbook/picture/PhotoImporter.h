#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QWidget;

namespace picture {

// The import found no picture format it knows in the file, or could not open it.
// The editor answers with "Невозможно загрузить файл " + file name + "!".
class CannotLoadPicture : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A photo file whose content is neither a bitmap nor a JPEG.
class PhotoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The editor's way to the picture-open dialog and the import pipeline, so the editor does not
// depend on the decoder and tests can stand in for both.
class PhotoImporter {
public:
    virtual ~PhotoImporter() = default;
    // The picture-open dialog; the chosen file names, the first one first; empty when cancelled.
    virtual QStringList choosePictureFiles(QWidget* parent) = 0;
    // Decodes the first picture of the file, fits, resamples and sharpens it: a 24-bit RGB result.
    // Raises CannotLoadPicture, or std::exception with the text for the standard error box.
    virtual QImage importPhoto(const QString& path) = 0;
};

} // namespace picture
