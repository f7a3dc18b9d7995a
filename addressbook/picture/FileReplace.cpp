#include "FileReplace.h"

#include "FirstStart.h"
#include "IoError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace picture {
namespace {

constexpr int kNameAttempts = 100;

std::string randomLetters(std::size_t count) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters += kAlphabet[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kAlphabet - 1))];
    }
    return letters;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Created, never taken over: O_EXCL refuses a name that exists, a link included. The mode 0666 lets
// the umask decide, as it does for every other file the user makes.
int createTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = folderOf(path) +
                    contacts::photoTemporaryName(nameOf(path), randomLetters(contacts::kPhotoTemporaryUniqueLength));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            contacts::throwIoError(errno);
        }
    }
    contacts::throwIoError(EEXIST);
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            contacts::throwIoError(errno);
        }
        done += put;
    }
}

void sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            contacts::throwIoError(errno);
        }
    }
}

void writeAndClose(int fd, const QByteArray& bytes) {
    try {
        writeAll(fd, bytes);
        sync(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        contacts::throwIoError(errno);
    }
}

// Without it the rename may be lost with the power while the old photo is already gone from the disk's
// view. A file system that cannot sync a folder (EINVAL) keeps its names by other means.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        contacts::throwIoError(errno);
    }
    const int synced = ::fsync(fd);
    const int syncError = errno;
    const int closed = ::close(fd);
    const int closeError = errno;
    if (synced != 0 && syncError != EINVAL) {
        contacts::throwIoError(syncError);
    }
    if (closed != 0) {
        contacts::throwIoError(closeError);
    }
}

} // namespace

void replaceFileWhole(const std::string& path, const QByteArray& bytes) {
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    try {
        writeAndClose(fd, bytes);
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            contacts::throwIoError(errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folderOf(path));
}

} // namespace picture
