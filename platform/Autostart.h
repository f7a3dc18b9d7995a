#pragma once

#include <QString>

#include <memory>
#include <string>

namespace platform {

// Programs the desktop session starts when the user logs on. On Linux this is a per-user XDG autostart
// entry, so, unlike a machine-wide start-up list, it needs no administrator and applies only to the
// user who saved it.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Adds the entry `name` (a program file name such as "Natalog.exe") that starts the program file at the
    // absolute `programPath`, replacing an earlier entry of that name. False when nothing was written.
    virtual bool add(const std::string& name, const std::string& programPath) = 0;
    // Deletes the entry `name`. True also when there was none.
    virtual bool remove(const std::string& name) = 0;
};

// Entries are files "<name without .exe>.desktop" in xdgAutostartFolder(), written whole.
std::unique_ptr<Autostart> createXdgAutostart();

// "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" when the variable is unset, empty or relative;
// asked afresh at every call.
QString xdgAutostartFolder();

} // namespace platform
