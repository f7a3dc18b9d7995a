#include "ContactFile.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr off_t kSlotBytes = static_cast<off_t>(kZapisSize);

// Open-file-description locks belong to this open file, not to the process, so two opens in one
// process (tests, a reader beside a writer) exclude each other as two programs would.
class SlotLock {
public:
    SlotLock(int fd, off_t start, off_t length, short type) : fd_(fd), start_(start), length_(length) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = start_;
        lock.l_len = length_;
        while (fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
            if (errno != EINTR) {
                ThrowIoError(errno);
            }
        }
    }
    ~SlotLock() {
        struct flock lock {};
        lock.l_type = F_UNLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start_;
        lock.l_len = length_;
        fcntl(fd_, F_OFD_SETLK, &lock);
    }
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

private:
    int fd_;
    off_t start_;
    off_t length_;
};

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
            ThrowIoError(EIO); // the file shrank under us: no whole record to give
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

// What a slot held before a write, so a write that failed (disk full, a failed sync) can be taken
// back: the old record goes back in place, or an appended slot is cut off again.
class SlotUndo {
public:
    SlotUndo(int fd, off_t offset) : fd_(fd), offset_(offset) {
        struct stat info {};
        if (fstat(fd_, &info) != 0) {
            ThrowIoError(errno);
        }
        oldSize_ = info.st_size;
        overwrites_ = offset_ + kSlotBytes <= oldSize_;
        if (overwrites_) {
            ReadExactly(fd_, old_.data(), old_.size(), offset_);
        }
    }
    // Best effort: the disk already failed once, and the caller reports that failure.
    void Restore() const {
        if (overwrites_) {
            [[maybe_unused]] const ssize_t put = pwrite(fd_, old_.data(), old_.size(), offset_);
        } else {
            [[maybe_unused]] const int cut = ftruncate(fd_, oldSize_);
        }
        fdatasync(fd_);
    }

private:
    int fd_;
    off_t offset_;
    off_t oldSize_ = 0;
    bool overwrites_ = false;
    ZapisBytes old_{};
};

} // namespace

ContactFile::ContactFile(const std::string& path) {
    do {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        ThrowIoError(errno);
    }
    // Only a plain file holds slots; a device or pipe under the name would block or lie about its size.
    struct stat info {};
    const int error = fstat(fd_, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : EINVAL);
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
        ThrowIoError(error);
    }
}

ContactFile::~ContactFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void ContactFile::RequireOpen() const {
    if (fd_ < 0) {
        ThrowIoError(EBADF);
    }
}

std::int64_t ContactFile::SlotCount() const {
    RequireOpen();
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        ThrowIoError(errno);
    }
    return static_cast<std::int64_t>(info.st_size / kSlotBytes);
}

bool ContactFile::AtEnd() const {
    return position_ >= SlotCount();
}

void ContactFile::Seek(std::int64_t slot) {
    RequireOpen();
    if (slot < 0) {
        ThrowIoError(EINVAL);
    }
    position_ = slot;
}

TZapis ContactFile::Read() {
    RequireOpen();
    if (position_ >= SlotCount()) {
        ThrowIoError(EIO); // reading beyond the last whole slot: there is no record there
    }
    ZapisBytes bytes{};
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    {
        SlotLock lock(fd_, offset, kSlotBytes, F_RDLCK);
        ReadExactly(fd_, bytes.data(), bytes.size(), offset);
    }
    ++position_;
    return DecodeZapis(bytes);
}

std::vector<TZapis> ContactFile::ReadMany(std::int64_t maxSlots) {
    RequireOpen();
    const std::int64_t available = SlotCount() - position_;
    const std::int64_t count = available < maxSlots ? available : maxSlots;
    std::vector<TZapis> records;
    if (count <= 0) {
        return records;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count) * kZapisSize);
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    {
        SlotLock lock(fd_, offset, static_cast<off_t>(buffer.size()), F_RDLCK);
        ReadExactly(fd_, buffer.data(), buffer.size(), offset);
    }
    records.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        records.push_back(DecodeZapis(std::span<const std::uint8_t, kZapisSize>(
            buffer.data() + static_cast<std::size_t>(i) * kZapisSize, kZapisSize)));
    }
    position_ += count;
    return records;
}

std::int64_t ContactFile::ReadRawSlots(std::int64_t maxSlots, std::vector<std::uint8_t>& buffer) {
    RequireOpen();
    const std::int64_t available = SlotCount() - position_;
    const std::int64_t count = available < maxSlots ? available : maxSlots;
    if (count <= 0) {
        buffer.clear();
        return 0;
    }
    buffer.resize(static_cast<std::size_t>(count) * kZapisSize);
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    {
        SlotLock lock(fd_, offset, static_cast<off_t>(buffer.size()), F_RDLCK);
        ReadExactly(fd_, buffer.data(), buffer.size(), offset);
    }
    position_ += count;
    return count;
}

void ContactFile::Write(const TZapis& zapis) {
    RequireOpen();
    const ZapisBytes bytes = EncodeZapis(zapis);
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    {
        SlotLock lock(fd_, offset, kSlotBytes, F_WRLCK);
        const SlotUndo undo(fd_, offset);
        try {
            WriteExactly(fd_, bytes.data(), bytes.size(), offset);
            if (fdatasync(fd_) != 0) {
                ThrowIoError(errno);
            }
        } catch (const IoError&) {
            // A write the disk did not take must not stay behind: the caller reports it as not done.
            undo.Restore();
            throw;
        }
    }
    ++position_;
}

void ContactFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowIoError(errno);
    }
}

} // namespace contacts
