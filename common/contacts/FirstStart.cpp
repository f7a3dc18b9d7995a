#include "FirstStart.h"

#include "IoError.h"
#include "ProgramFolder.h"

#include <cerrno>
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
    const std::string setting = SettingPath(folder);
    if (!FileExists(setting)) {
        CreateEmptyFile(setting);
    }
}

} // namespace contacts
