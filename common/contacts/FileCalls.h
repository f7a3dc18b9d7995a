#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace contacts {

// Whole positioned reads and writes: retried on EINTR and short counts, IoError on any failure.
// A read that meets the end of the file is an error: callers ask only for bytes they know are there.
void ReadExactly(int fd, std::uint8_t* data, std::size_t size, off_t offset);
void WriteExactly(int fd, const std::uint8_t* data, std::size_t size, off_t offset);
// fdatasync retried on EINTR; IoError when the disk did not take the data.
void SyncData(int fd);

// An open-file-description lock on a byte range, released when the object goes. OFD locks belong to
// the open file, not to the process, so two opens in one process exclude each other as two programs would.
class RangeLock {
public:
    // Waits for the lock; `type` is F_RDLCK or F_WRLCK. IoError when the system refuses it.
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
