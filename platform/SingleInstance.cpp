#include "SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat: a symlink planted by someone else under the expected name must not redirect us.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string temporaryRuntimeFolder() {
    const std::string path = "/tmp/runtime-" + std::to_string(geteuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return isPrivateFolder(path) ? path : std::string();
}

int openLockFile(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::string SingleInstance::runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && isPrivateFolder(runtime)) {
        return runtime;
    }
    return temporaryRuntimeFolder();
}

SingleInstance::SingleInstance(const std::string& name, const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    const int fd = openLockFile(folder + "/" + name + ".lock");
    if (fd < 0) {
        return;
    }
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        fd_ = fd;
        return;
    }
    anotherRunning_ = errno == EWOULDBLOCK;
    ::close(fd);
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    // The file itself stays: removing it would let a starting copy lock a name that is already unlinked.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace platform
