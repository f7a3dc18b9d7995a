#pragma once

class QDialog;
class QWidget;

namespace settings {

// A fixed dialog in the windows' face, with only the close button in its title bar; `clientWidth` × `clientHeight` cannot change.
void MakeFixedDialog(QDialog& dialog, int clientWidth, int clientHeight);

// Places the dialog in the middle of its owner's window, or of the screen when it has none.
void CenterOverOwner(QDialog& dialog);

} // namespace settings
