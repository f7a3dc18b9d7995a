#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace contacts {

// Whole positioned reads and writes: retried on EINTR and short counts, IoError on any failure.
// A read that meets the end of the file is an error: callers ask only for bytes they know are there.
void readExactly(int fd, std::uint8_t* data, std::size_t size, off_t offset);
void writeExactly(int fd, const std::uint8_t* data, std::size_t size, off_t offset);
// fdatasync retried on EINTR; IoError when the disk did not take the data.
void syncData(int fd);
// Has the system start putting what was written so far on the disk, without waiting for it, so that
// the disk works while the writer makes the next piece and a later syncData waits only for the rest.
// Only a hint: nothing happens where the system has no such call, and a failure is left for the sync
// to report.
void startWriteback(int fd);

// How long a lock that another program holds is waited for before the operation gives up with
// IoError. Both programs do all their work on the user-interface thread, which must never freeze, so
// no lock is ever waited for without this bound. Process-wide; 3 seconds unless set (tests shorten it).
std::chrono::milliseconds lockPatience();
void setLockPatience(std::chrono::milliseconds patience);

// Open-file-description locks on byte ranges. OFD locks belong to the open file, not to the process,
// so two opens in one process exclude each other as two programs would; `type` is F_RDLCK or F_WRLCK.
// Takes the lock at once or returns false when another open holds a conflicting one.
bool tryLockRange(int fd, off_t start, off_t length, short type);
// Takes the lock, trying again with short sleeps for at most lockPatience(); IoError with the system's
// refusal (EAGAIN) when it stays held, and for any other failure at once.
void lockRange(int fd, off_t start, off_t length, short type);
void unlockRange(int fd, off_t start, off_t length);

// A lock taken by lockRange and released when the object goes.
class RangeLock {
public:
    RangeLock(int fd, off_t start, off_t length, short type);
    ~RangeLock();
    RangeLock(const RangeLock&) = delete;
    RangeLock& operator=(const RangeLock&) = delete;

private:
    int fd_;
    off_t start_;
    off_t length_;
};

} // namespace contacts
