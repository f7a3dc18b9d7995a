/*
 * Finds the running program's path and folder through /proc/self/exe, and joins a data folder,
 * with or without its trailing slash, to the fixed file names.
 */
#include "ProgramFolder.h"

#include "IoError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace contacts {
namespace {

// An empty folder gives "/", so the paths built from it start at the root.
std::string withSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') {
        return folder;
    }
    return folder + "/";
}

} // namespace

std::string programFilePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            throwIoError(errno);
        }
        // readlink adds no terminator and cuts a longer path, so only a result shorter than the
        // buffer is whole; a full 4096 bytes is retried with 8192.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder() {
    const std::string path = programFilePath();
    // With no slash, rfind's npos plus one wraps to 0 and the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

std::string basePath(const std::string& folder) {
    return withSlash(folder) + "Base.dat";
}

std::string settingPath(const std::string& folder) {
    return withSlash(folder) + "Setting.dat";
}

std::string photosPath(const std::string& folder) {
    return withSlash(folder) + "Photos";
}

std::string photoPath(const std::string& folder, std::int32_t nomer) {
    return photosPath(folder) + "/" + std::to_string(nomer) + ".jpg";
}

// stat follows links, and anything that is not a folder counts as a file.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace contacts
