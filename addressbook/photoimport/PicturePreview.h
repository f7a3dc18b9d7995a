#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QFileDialog;

namespace photoimport {

inline constexpr int kPreviewSide = 160;

// A small picture of the file for the dialog's preview, decoded by the same locked-down decoder as the
// import and shrunk to fit the box; a null image when the file is no picture the import accepts.
// Safe to call on any thread.
QImage previewPicture(const QString& path, QSize box);

// Puts a preview label (object name "PicturePreview") beside the file list of a non-native file dialog
// and shows the picture of the file under the cursor there, decoded away from the dialog's thread.
void attachPicturePreview(QFileDialog& dialog);

} // namespace photoimport
