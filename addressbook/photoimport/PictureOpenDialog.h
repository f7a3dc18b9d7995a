#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace photoimport {

// The picture-open dialog "OpenPictureDialog1": the twelve filter entries (the first selected), several
// files at once, resizable, with a preview. Qt's own dialog rather than the desktop's, so the entries show
// exactly their descriptions and the patterns match names in any letter case.
std::unique_ptr<QFileDialog> createPictureOpenDialog(QWidget* parent, const QString& directory);

} // namespace photoimport
