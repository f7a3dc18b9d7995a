#pragma once

#include <QFont>

class QDialog;
class QWidget;

namespace settings {

// "MS Sans Serif" at 11 pixels, or the nearest sans-serif face this desktop has.
QFont DialogFont();

// A fixed dialog with only the close button in its title bar; `clientWidth` × `clientHeight` cannot change.
void MakeFixedDialog(QDialog& dialog, int clientWidth, int clientHeight);

// Places the dialog in the middle of its owner's window, or of the screen when it has none.
void CenterOverOwner(QDialog& dialog);

} // namespace settings
