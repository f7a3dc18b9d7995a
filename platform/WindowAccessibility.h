#pragma once

namespace platform {

// Qt describes a window made from a plain QWidget as a client area ("filler" to AT-SPI), which screen
// readers do not announce as a window and tools cannot tell from a panel. From this call on, such windows
// of the program are described as frames, like a QMainWindow; dialogs, menus and every other kind keep
// their own description. Call once, before the first window is made.
void describeWindowsAsFrames();

} // namespace platform
