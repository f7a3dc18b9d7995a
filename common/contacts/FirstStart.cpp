#include "FirstStart.h"

#include "IoError.h"
#include "ProgramFolder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr std::string_view kTemporaryMark = ".vellumar-";

void createEmptyFile(const std::string& path) {
    // No O_TRUNC: a file that appeared since the check keeps its content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        throwIoError(errno);
    }
    if (::close(fd) != 0) {
        throwIoError(errno);
    }
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool allLettersOrDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// ".17.jpg.vellumar-Ab3xYz" exactly: no file of the user's is ever taken for one of ours.
bool isPhotoTemporary(std::string_view name) {
    if (!name.starts_with('.')) {
        return false;
    }
    const std::size_t mark = name.find(".jpg" + std::string(kTemporaryMark));
    if (mark == std::string_view::npos) {
        return false;
    }
    const std::string_view digits = name.substr(1, mark - 1);
    const std::string_view unique = name.substr(mark + 4 + kTemporaryMark.size());
    return allDigits(digits) && unique.size() == kPhotoTemporaryUniqueLength && allLettersOrDigits(unique);
}

// Only a plain file of this user's counts: a folder or a link under such a name was not made by a photo write.
bool isOwnPlainFile(int folder, const char* name) {
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// A photo write that was cut off (a crash, a power loss) leaves its temporary file; nothing else ever
// reads it, so each start clears them away. A "Photos" that is a link leads to a folder of the user's
// choosing: nothing is removed through it.
void removePhotoTemporaries(const std::string& photos) {
    const int fd = ::open(photos.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (isPhotoTemporary(entry->d_name) && isOwnPlainFile(fd, entry->d_name)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

} // namespace

std::string photoTemporaryName(const std::string& photoName, const std::string& unique) {
    return "." + photoName + std::string(kTemporaryMark) + unique;
}

void createMissingFiles(const std::string& folder) {
    const std::string base = basePath(folder);
    if (!fileExists(base)) {
        createEmptyFile(base);
    }
    const std::string photos = photosPath(folder);
    if (!folderExists(photos)) {
        ::mkdir(photos.c_str(), 0755); // silent by design: the editor reports a missing folder on saving
    }
    removePhotoTemporaries(photos);
    const std::string setting = settingPath(folder);
    if (!fileExists(setting)) {
        createEmptyFile(setting);
    }
}

} // namespace contacts
