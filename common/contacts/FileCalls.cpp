#include "FileCalls.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace contacts {
namespace {

struct flock RangeOf(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

} // namespace

void ReadExactly(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoError(errno);
        }
        if (got == 0) {
            ThrowIoError(EIO); // the file shrank under us: the bytes asked for are not there
        }
        done += static_cast<std::size_t>(got);
    }
}

void WriteExactly(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowIoError(errno);
        }
        done += static_cast<std::size_t>(put);
    }
}

void SyncData(int fd) {
    while (fdatasync(fd) != 0) {
        if (errno != EINTR) {
            ThrowIoError(errno);
        }
    }
}

RangeLock::RangeLock(int fd, off_t start, off_t length, short type) : fd_(fd), start_(start), length_(length) {
    struct flock lock = RangeOf(type, start_, length_);
    while (fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) {
            ThrowIoError(errno);
        }
    }
}

RangeLock::~RangeLock() {
    struct flock lock = RangeOf(F_UNLCK, start_, length_);
    fcntl(fd_, F_OFD_SETLK, &lock);
}

} // namespace contacts
