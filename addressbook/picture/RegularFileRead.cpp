#include "RegularFileRead.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picture {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void refuseUnlessRegular(const struct stat& info, const std::string& path) {
    if (!S_ISREG(info.st_mode)) {
        throw NotRegularFile(path + " is not a regular file");
    }
}

int openForReading(const std::string& path) {
    // Some devices act on being opened: one that is known to be no plain file is left shut.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        refuseUnlessRegular(info, path);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        contacts::throwIoError(errno);
    }
    return fd;
}

QByteArray readAtMost(int fd, qint64 maxBytes, const std::string& path) {
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            contacts::throwIoError(errno);
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + got > maxBytes) {
            throw FileTooLarge(path + " is larger than " + std::to_string(maxBytes) + " bytes");
        }
        bytes.append(chunk, got);
    }
}

} // namespace

QByteArray readRegularFile(const std::string& path, qint64 maxBytes) {
    const Descriptor file(openForReading(path));
    // The name may have been pointed elsewhere since it was looked at: what counts is what was opened.
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        contacts::throwIoError(errno);
    }
    refuseUnlessRegular(info, path);
    return readAtMost(file.get(), maxBytes, path);
}

} // namespace picture
