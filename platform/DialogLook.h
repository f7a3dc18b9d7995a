#pragma once

class QWidget;

namespace platform {

// The look and place every window of both programs shares.

// A fixed window in the windows' face, with only the close button in its title bar; `clientWidth` ×
// `clientHeight` cannot change.
void makeFixedDialog(QWidget& window, int clientWidth, int clientHeight);

// Places the window in the middle of its owner's window while that is shown, else of the screen.
void centreOverOwner(QWidget& window);

// Places the window in the middle of the primary screen's free area.
void centreOnScreen(QWidget& window);

} // namespace platform
