#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

// Starts a program (looked up in PATH) with the arguments, the caller's environment plus `extraEnv`,
// and its output thrown away; waits for it. Raises std::runtime_error when it cannot start or fails.
void runProcess(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& extraEnv = {});

} // namespace bench
