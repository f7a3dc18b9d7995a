#pragma once

#include <cstdint>
#include <string>

namespace contacts {

// The folder of the running program file, ending with "/". Every data file lives there.
std::string programFolder();

// The running program file's own path.
std::string programFilePath();

// The paths below take the program folder (with or without its trailing "/").
std::string basePath(const std::string& folder);
std::string settingPath(const std::string& folder);
std::string photosPath(const std::string& folder);
std::string photoPath(const std::string& folder, std::int32_t nomer);

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

} // namespace contacts
