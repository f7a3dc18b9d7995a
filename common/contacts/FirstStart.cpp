#include "FirstStart.h"

#include "IoError.h"
#include "ProgramFolder.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

void CreateEmptyFile(const std::string& path) {
    // No O_TRUNC: a file that appeared since the check keeps its content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        ThrowIoError(errno);
    }
    if (::close(fd) != 0) {
        ThrowIoError(errno);
    }
}

// "17.jpg.Ab3xYz": the temporary name a photo is written under before it is renamed into place.
bool IsPhotoTemporary(std::string_view name) {
    const std::size_t dot = name.find(".jpg.");
    if (dot == 0 || dot == std::string_view::npos || name.size() != dot + 5 + 6) {
        return false;
    }
    for (std::size_t i = 0; i < dot; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    for (std::size_t i = dot + 5; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

// A photo write that was cut off (a crash, a power loss) leaves its temporary file; nothing else ever
// reads it, so each start clears them away.
void RemovePhotoTemporaries(const std::string& photos) {
    DIR* folder = ::opendir(photos.c_str());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (IsPhotoTemporary(entry->d_name)) {
            ::unlink((photos + "/" + entry->d_name).c_str());
        }
    }
    ::closedir(folder);
}

} // namespace

void CreateMissingFiles(const std::string& folder) {
    const std::string base = BasePath(folder);
    if (!FileExists(base)) {
        CreateEmptyFile(base);
    }
    const std::string photos = PhotosPath(folder);
    if (!FolderExists(photos)) {
        ::mkdir(photos.c_str(), 0755); // silent by design: the editor reports a missing folder on saving
    }
    RemovePhotoTemporaries(photos);
    const std::string setting = SettingPath(folder);
    if (!FileExists(setting)) {
        CreateEmptyFile(setting);
    }
}

} // namespace contacts
