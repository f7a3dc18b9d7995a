#pragma once

#include <QIcon>

namespace tracker {

// The tracker's picture, a birthday cake in 32 x 32 pixels and the 16 standard colours; it serves
// as the window icon and as the tray icon.
QIcon trayIcon();

} // namespace tracker
