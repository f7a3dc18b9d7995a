#include "WriterLock.h"

#include "FileCalls.h"
#include "IoError.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <thread>

namespace contacts {
namespace {

constexpr off_t kWriterByte = std::numeric_limits<off_t>::max() - 1;
// Held shared by every writer waiting for the lock.
constexpr off_t kWaitingByte = kWriterByte - 1;
constexpr auto kRetryPause = std::chrono::milliseconds(10);

// Whether another open is waiting for the writer lock now.
bool othersWaiting(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kWaitingByte;
    probe.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

bool tryTakeWriterLock(int fd) {
    return tryLockRange(fd, kWriterByte, 1, F_WRLCK);
}

void takeWriterLock(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + lockPatience();
    if (tryTakeWriterLock(fd)) {
        if (!othersWaiting(fd)) {
            return;
        }
        dropWriterLock(fd);
        std::this_thread::sleep_for(2 * kRetryPause); // their turn first: they try every pause
    }
    const bool queued = tryLockRange(fd, kWaitingByte, 1, F_RDLCK);
    bool taken = false;
    try {
        while (!(taken = tryTakeWriterLock(fd)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kRetryPause);
        }
    } catch (...) {
        if (queued) {
            unlockRange(fd, kWaitingByte, 1);
        }
        throw;
    }
    if (queued) {
        unlockRange(fd, kWaitingByte, 1);
    }
    if (!taken) {
        throwIoError(EAGAIN); // what the system answered: another writer keeps the book
    }
}

void dropWriterLock(int fd) {
    unlockRange(fd, kWriterByte, 1);
}

} // namespace contacts
