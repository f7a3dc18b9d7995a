#pragma once

#include <QString>

#include <exception>

namespace platform {

// What the user reads for a failure: the error's own text. Ours carry Russian texts and the system's
// descriptions, both in UTF-8.
QString errorText(const std::exception& error);

} // namespace platform
