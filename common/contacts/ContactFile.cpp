#include "ContactFile.h"

#include "FileCalls.h"
#include "IoError.h"
#include "WriteJournal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr off_t kSlotBytes = static_cast<off_t>(kZapisSize);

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
    // Best effort: the disk already failed once, and the caller reports that failure. The journal must
    // not keep the bytes that did not go in, or the next open would finish the write reported failed.
    void Restore(WriteJournal& journal) const {
        if (overwrites_) {
            try {
                ZapisBytes now{};
                ReadExactly(fd_, now.data(), now.size(), offset_);
                journal.Record(offset_ / kSlotBytes, &now, old_);
            } catch (const IoError&) {
                journal.Forget();
            }
            [[maybe_unused]] const ssize_t put = pwrite(fd_, old_.data(), old_.size(), offset_);
        } else {
            journal.Forget();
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

public:
    // The slot's bytes before the write; none when the write appends.
    const ZapisBytes* Old() const { return overwrites_ ? &old_ : nullptr; }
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
    journal_ = std::make_unique<WriteJournal>(path, fd_);
    try {
        journal_->Recover();
    } catch (...) {
        journal_.reset();
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

ContactFile::~ContactFile() {
    journal_.reset();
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
        const RangeLock lock(fd_, offset, kSlotBytes, F_RDLCK);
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
        const RangeLock lock(fd_, offset, static_cast<off_t>(buffer.size()), F_RDLCK);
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
        const RangeLock lock(fd_, offset, static_cast<off_t>(buffer.size()), F_RDLCK);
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
        const RangeLock lock(fd_, offset, kSlotBytes, F_WRLCK);
        const SlotUndo undo(fd_, offset);
        // Journal first: a kill inside the record write below leaves part of each version in the slot.
        journal_->Record(position_, undo.Old(), bytes);
        try {
            WriteExactly(fd_, bytes.data(), bytes.size(), offset);
            SyncData(fd_);
        } catch (const IoError&) {
            // A write the disk did not take must not stay behind: the caller reports it as not done.
            undo.Restore(*journal_);
            throw;
        }
    }
    ++position_;
}

void ContactFile::Close() {
    if (fd_ < 0) {
        return;
    }
    journal_->Release();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowIoError(errno);
    }
}

} // namespace contacts
