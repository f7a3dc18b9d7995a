#include "FileCalls.h"

#include "IoError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace contacts {
namespace {

struct flock rangeOf(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

} // namespace

void readExactly(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIoError(errno);
        }
        if (got == 0) {
            throwIoError(EIO); // the file shrank under us: the bytes asked for are not there
        }
        done += static_cast<std::size_t>(got);
    }
}

void writeExactly(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIoError(errno);
        }
        done += static_cast<std::size_t>(put);
    }
}

void syncData(int fd) {
    while (fdatasync(fd) != 0) {
        if (errno != EINTR) {
            throwIoError(errno);
        }
    }
}

void startWriteback(int fd) {
#ifdef __linux__
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // offset and length 0: the whole file
#else
    static_cast<void>(fd);
#endif
}

namespace {

// Atomic: a test may set it while another thread of the same program has a book open.
std::atomic<std::int64_t> patienceMs{3000};

// Our own programs hold a slot's lock for one read or write only, so the first tries come quickly;
// a lock that stays held (another program's) is then tried less and less often, to spare the core.
constexpr auto kFirstPause = std::chrono::microseconds(50);
constexpr auto kLongestPause = std::chrono::microseconds(10'000);

} // namespace

std::chrono::milliseconds lockPatience() {
    return std::chrono::milliseconds(patienceMs.load());
}

void setLockPatience(std::chrono::milliseconds patience) {
    patienceMs.store(patience.count());
}

bool tryLockRange(int fd, off_t start, off_t length, short type) {
    struct flock lock = rangeOf(type, start, length);
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) {
            return false;
        }
        throwIoError(errno);
    }
    return true;
}

void lockRange(int fd, off_t start, off_t length, short type) {
    const auto deadline = std::chrono::steady_clock::now() + lockPatience();
    auto pause = kFirstPause;
    while (!tryLockRange(fd, start, length, type)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throwIoError(EAGAIN); // what the system answered: another program keeps the range locked
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, kLongestPause);
    }
}

void unlockRange(int fd, off_t start, off_t length) {
    struct flock lock = rangeOf(F_UNLCK, start, length);
    fcntl(fd, F_OFD_SETLK, &lock);
}

RangeLock::RangeLock(int fd, off_t start, off_t length, short type) : fd_(fd), start_(start), length_(length) {
    lockRange(fd_, start_, length_, type);
}

RangeLock::~RangeLock() {
    unlockRange(fd_, start_, length_);
}

} // namespace contacts
