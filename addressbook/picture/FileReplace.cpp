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

std::string RandomLetters(std::size_t count) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters += kAlphabet[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kAlphabet - 1))];
    }
    return letters;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Created, never taken over: O_EXCL refuses a name that exists, a link included. The mode 0666 lets
// the umask decide, as it does for every other file the user makes.
int CreateTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = FolderOf(path) +
                    contacts::PhotoTemporaryName(NameOf(path), RandomLetters(contacts::kPhotoTemporaryUniqueLength));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            contacts::ThrowIoError(errno);
        }
    }
    contacts::ThrowIoError(EEXIST);
}

void WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            contacts::ThrowIoError(errno);
        }
        done += put;
    }
}

void Sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            contacts::ThrowIoError(errno);
        }
    }
}

void WriteAndClose(int fd, const QByteArray& bytes) {
    try {
        WriteAll(fd, bytes);
        Sync(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        contacts::ThrowIoError(errno);
    }
}

// Without it the rename may be lost with the power while the old photo is already gone from the disk's
// view. A file system that cannot sync a folder (EINVAL) keeps its names by other means.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        contacts::ThrowIoError(errno);
    }
    const int synced = ::fsync(fd);
    const int syncError = errno;
    const int closed = ::close(fd);
    const int closeError = errno;
    if (synced != 0 && syncError != EINVAL) {
        contacts::ThrowIoError(syncError);
    }
    if (closed != 0) {
        contacts::ThrowIoError(closeError);
    }
}

} // namespace

void ReplaceFileWhole(const std::string& path, const QByteArray& bytes) {
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    try {
        WriteAndClose(fd, bytes);
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            contacts::ThrowIoError(errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(FolderOf(path));
}

} // namespace picture
