/*
 * Reads the exception's what() text as UTF-8.
 */
#include "ErrorText.h"

namespace platform {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace platform
