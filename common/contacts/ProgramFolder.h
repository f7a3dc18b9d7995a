#pragma once

#include <cstdint>
#include <string>

namespace contacts {

// The folder of the running program file, ending with "/". Every data file lives there.
std::string ProgramFolder();

// The running program file's own path.
std::string ProgramFilePath();

// The paths below take the program folder (with or without its trailing "/").
std::string BasePath(const std::string& folder);
std::string SettingPath(const std::string& folder);
std::string PhotosPath(const std::string& folder);
std::string PhotoPath(const std::string& folder, std::int32_t nomer);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

} // namespace contacts
