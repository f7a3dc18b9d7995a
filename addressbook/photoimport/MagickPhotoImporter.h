#pragma once

#include "PhotoImporter.h"

#include <memory>

namespace photoimport {

// The picture-open dialog and the import pipeline behind the editor's PhotoImporter interface.
class MagickPhotoImporter final : public picture::PhotoImporter {
public:
    MagickPhotoImporter();
    QStringList ChoosePictureFiles(QWidget* parent) override;
    QImage ImportPhoto(const QString& path) override;

private:
    QString lastDirectory_; // the dialog opens where the user last picked a picture
};

// Initialises the decoder (InitializePhotoDecoder) if that has not happened yet.
std::unique_ptr<picture::PhotoImporter> CreatePhotoImporter();

} // namespace photoimport
