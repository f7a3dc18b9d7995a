#pragma once

#include "PhotoImporter.h"

#include <memory>

namespace photoimport {

// The picture-open dialog and the import pipeline behind the editor's PhotoImporter interface.
class MagickPhotoImporter final : public picture::PhotoImporter {
public:
    MagickPhotoImporter();
    QStringList choosePictureFiles(QWidget* parent) override;
    QImage importPhoto(const QString& path) override;

private:
    QString lastDirectory_; // the dialog opens where the user last picked a picture
};

// Initialises the decoder (initializePhotoDecoder) if that has not happened yet.
std::unique_ptr<picture::PhotoImporter> createPhotoImporter();

} // namespace photoimport
