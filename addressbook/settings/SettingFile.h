#pragma once

#include <optional>
#include <string>

namespace settings {

// The 2-byte record of "Setting.dat": which of the two options was selected when the choice was saved.
struct SettingRecord {
    bool Vkl = false; // "Постоянно (требуется перезагрузка)": track birthdays
    bool No = false;  // "Не отслеживать"
};

// The first record of the file at `path`. Nothing when the file is missing or holds no whole record
// (never saved). Raises contacts::IoError when the file is there but cannot be opened or read.
std::optional<SettingRecord> readSettingFile(const std::string& path);

// Overwrites the first record of the existing file at `path`; later bytes stay. False when the file is
// missing: it is not created. Raises contacts::IoError when the file cannot be opened or written.
bool writeSettingFile(const std::string& path, const SettingRecord& setting);

} // namespace settings
