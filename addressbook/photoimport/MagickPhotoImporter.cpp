/*
 * Joins the picture-open dialog and the import pipeline behind picture::PhotoImporter; the
 * constructor initialises the decoder, so any importer can decode at once.
 */
#include "MagickPhotoImporter.h"

#include "DecoderSetup.h"
#include "PhotoPipeline.h"
#include "PictureOpenDialog.h"

#include <QFileDialog>

namespace photoimport {

MagickPhotoImporter::MagickPhotoImporter() {
    initializePhotoDecoder();
}

QStringList MagickPhotoImporter::choosePictureFiles(QWidget* parent) {
    const auto dialog = createPictureOpenDialog(parent, lastDirectory_);
    if (dialog->exec() != QDialog::Accepted) {
        return {};
    }
    // Only an accepted dialog updates the remembered folder; a cancel returns an empty list and
    // keeps the old folder.
    lastDirectory_ = dialog->directory().absolutePath();
    return dialog->selectedFiles();
}

QImage MagickPhotoImporter::importPhoto(const QString& path) {
    return importPhotoFile(path);
}

std::unique_ptr<picture::PhotoImporter> createPhotoImporter() {
    return std::make_unique<MagickPhotoImporter>();
}

} // namespace photoimport
