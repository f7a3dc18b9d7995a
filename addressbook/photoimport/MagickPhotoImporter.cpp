#include "MagickPhotoImporter.h"

#include "DecoderSetup.h"
#include "PhotoPipeline.h"
#include "PictureOpenDialog.h"

#include <QFileDialog>

namespace photoimport {

MagickPhotoImporter::MagickPhotoImporter() {
    InitializePhotoDecoder();
}

QStringList MagickPhotoImporter::ChoosePictureFiles(QWidget* parent) {
    const auto dialog = CreatePictureOpenDialog(parent, lastDirectory_);
    if (dialog->exec() != QDialog::Accepted) {
        return {};
    }
    lastDirectory_ = dialog->directory().absolutePath();
    return dialog->selectedFiles();
}

QImage MagickPhotoImporter::ImportPhoto(const QString& path) {
    return ImportPhotoFile(path);
}

std::unique_ptr<picture::PhotoImporter> CreatePhotoImporter() {
    return std::make_unique<MagickPhotoImporter>();
}

} // namespace photoimport
