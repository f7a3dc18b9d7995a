#pragma once

#include <QFont>

namespace platform {

// The one face every window, dialog and message box of both programs is drawn in. The fixed layouts were
// drawn for an 8-point face with Arial's narrow metrics; Liberation Sans has exactly those metrics and a real
// bold (the set-up installs it), so captions fit their controls and bold link labels keep their underline.
QFont windowFont();

// Makes windowFont() the application's font, so message boxes and menus match the windows.
void useWindowFont();

} // namespace platform
