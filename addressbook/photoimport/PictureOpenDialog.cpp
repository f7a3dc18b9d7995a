/*
 * Builds the multi-file picture-open dialog. Options and filters are set first, then the starting
 * directory, and the preview is attached last.
 */
#include "PictureOpenDialog.h"

#include "PictureFilters.h"
#include "PicturePreview.h"

#include <QFileDialog>

namespace photoimport {

std::unique_ptr<QFileDialog> createPictureOpenDialog(QWidget* parent, const QString& directory) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Without QDir::CaseSensitive the dialog's model matches "photo.jpg" against "*.JPG".
    dialog->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    // `nameFilters.first()` below assumes the parsed filter list is not empty.
    const QStringList nameFilters = toNameFilters(parsePictureFilter(QString::fromUtf16(kPictureFilter)));
    dialog->setNameFilters(nameFilters);
    dialog->selectNameFilter(nameFilters.first());
    dialog->setSizeGripEnabled(true);
    // An empty directory leaves the dialog at its own starting folder.
    if (!directory.isEmpty()) {
        dialog->setDirectory(directory);
    }
    // The preview label goes into the dialog's grid layout, which the non-native dialog chosen
    // above provides.
    attachPicturePreview(*dialog);
    return dialog;
}

} // namespace photoimport
