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
bool OthersWaiting(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kWaitingByte;
    probe.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

bool TryTakeWriterLock(int fd) {
    return TryLockRange(fd, kWriterByte, 1, F_WRLCK);
}

void TakeWriterLock(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + LockPatience();
    if (TryTakeWriterLock(fd)) {
        if (!OthersWaiting(fd)) {
            return;
        }
        DropWriterLock(fd);
        std::this_thread::sleep_for(2 * kRetryPause); // their turn first: they try every pause
    }
    const bool queued = TryLockRange(fd, kWaitingByte, 1, F_RDLCK);
    bool taken = false;
    try {
        while (!(taken = TryTakeWriterLock(fd)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kRetryPause);
        }
    } catch (...) {
        if (queued) {
            UnlockRange(fd, kWaitingByte, 1);
        }
        throw;
    }
    if (queued) {
        UnlockRange(fd, kWaitingByte, 1);
    }
    if (!taken) {
        ThrowIoError(EAGAIN); // what the system answered: another writer keeps the book
    }
}

void DropWriterLock(int fd) {
    UnlockRange(fd, kWriterByte, 1);
}

} // namespace contacts
