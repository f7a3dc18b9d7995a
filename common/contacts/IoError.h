#pragma once

#include <stdexcept>
#include <string>

namespace contacts {

// The one error of every file operation: it carries the system's own description of what failed.
class IoError : public std::runtime_error {
public:
    IoError(int errorNumber, const std::string& what);
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// Raises IoError for errno, with the system's text of it.
[[noreturn]] void throwIoError(int errorNumber);

} // namespace contacts
