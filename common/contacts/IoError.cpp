/*
 * Builds IoError from an errno value and the text strerror gives for that value.
 */
#include "IoError.h"

#include <cstring>

namespace contacts {

IoError::IoError(int errorNumber, const std::string& what) : std::runtime_error(what), errorNumber_(errorNumber) {}

void throwIoError(int errorNumber) {
    throw IoError(errorNumber, std::strerror(errorNumber));
}

} // namespace contacts
