#pragma once

#include <QString>

#include <map>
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
    virtual bool Add(const std::string& name, const std::string& programPath) = 0;
    // Deletes the entry `name`. True also when there was none.
    virtual bool Remove(const std::string& name) = 0;
};

// Entries are files "<name without .exe>.desktop" in XdgAutostartFolder(), written whole.
std::unique_ptr<Autostart> CreateXdgAutostart();

// "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" when the variable is unset, empty or relative;
// asked afresh at every call.
QString XdgAutostartFolder();

// Keeps the entries in memory and records what the program asked for.
class FakeAutostart : public Autostart {
public:
    bool Add(const std::string& name, const std::string& programPath) override {
        ++calls;
        if (succeed) {
            entries[name] = programPath;
        }
        return succeed;
    }
    bool Remove(const std::string& name) override {
        ++calls;
        if (succeed) {
            entries.erase(name);
        }
        return succeed;
    }
    std::map<std::string, std::string> entries;
    int calls = 0;
    bool succeed = true;
};

} // namespace platform
