#include "ProgramFolder.h"

#include "IoError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace contacts {
namespace {

std::string WithSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') {
        return folder;
    }
    return folder + "/";
}

} // namespace

std::string ProgramFilePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            ThrowIoError(errno);
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string path = ProgramFilePath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string BasePath(const std::string& folder) {
    return WithSlash(folder) + "Base.dat";
}

std::string SettingPath(const std::string& folder) {
    return WithSlash(folder) + "Setting.dat";
}

std::string PhotosPath(const std::string& folder) {
    return WithSlash(folder) + "Photos";
}

std::string PhotoPath(const std::string& folder, std::int32_t nomer) {
    return PhotosPath(folder) + "/" + std::to_string(nomer) + ".jpg";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace contacts
