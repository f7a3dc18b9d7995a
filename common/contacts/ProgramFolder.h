#pragma once

#include <cstdint>
#include <string>

namespace contacts {

// The folder of the running program file, ending with "/": where the programs find each other. The data
// files live in the data folder (DataFolder.h): this same folder for a copy the user can write, a per-user
// folder for installed programs.
std::string programFolder();

// The running program file's own path.
std::string programFilePath();

// The paths below take the data folder (with or without its trailing "/").
std::string basePath(const std::string& folder);
std::string settingPath(const std::string& folder);
std::string photosPath(const std::string& folder);
std::string photoPath(const std::string& folder, std::int32_t nomer);

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

} // namespace contacts
