#pragma once

#include "Autostart.h"

#include <map>
#include <string>

namespace platform {

// Keeps the entries in memory and records what the program asked for.
class FakeAutostart : public Autostart {
public:
    bool add(const std::string& name, const std::string& programPath) override {
        ++calls;
        if (succeed) {
            entries[name] = programPath;
        }
        return succeed;
    }
    bool remove(const std::string& name) override {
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
