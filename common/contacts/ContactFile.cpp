#include "ContactFile.h"

#include "FileCalls.h"
#include "IoError.h"
#include "SlotUndo.h"
#include "WriteJournal.h"
#include "WriterLock.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr off_t kSlotBytes = static_cast<off_t>(kZapisSize);

// Slots whose offset stays below the writer lock's byte.
constexpr std::int64_t kMostSlots = std::numeric_limits<off_t>::max() / kSlotBytes - 1;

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
        // A live writer holds the writer lock until it closes the book, and its entry describes a write
        // in progress, not one to finish: then the book is read as it stands, without waiting.
        if (TryTakeWriterLock(fd_)) {
            TakeOverJournal();
            DropWriterLock(fd_);
        }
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

void ContactFile::TakeOverJournal() {
    journal_->Prepare();
    journal_->Recover();
}

void ContactFile::BeginWriting() {
    RequireOpen();
    if (writing_) {
        return;
    }
    TakeWriterLock(fd_);
    writing_ = true;
    // The writer before may have been killed after this open began.
    TakeOverJournal();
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
    if (slot < 0 || slot > kMostSlots) {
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
    WriteIf(zapis, nullptr);
}

bool ContactFile::WriteIf(const TZapis& zapis, const SlotCheck& stillExpected) {
    RequireOpen();
    if (position_ > kMostSlots) {
        ThrowIoError(EFBIG);
    }
    BeginWriting();
    const ZapisBytes bytes = EncodeZapis(zapis);
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    const SlotUndo undo(fd_, offset);
    if (stillExpected && !stillExpected(undo.Old())) {
        return false;
    }
    // Journal first: a kill inside the record write below leaves part of each version in the slot.
    // A journal that cannot take the entry leaves the write in place, as it was before journals.
    journal_->Record(position_, undo.Old(), bytes);
    try {
        {
            // Only the write itself keeps readers out, so a long run of writes never starves them.
            const RangeLock lock(fd_, offset, kSlotBytes, F_WRLCK);
            WriteExactly(fd_, bytes.data(), bytes.size(), offset);
        }
        SyncData(fd_);
    } catch (const IoError&) {
        // A write the disk did not take must not stay behind: the caller reports it as not done.
        undo.Restore(*journal_);
        throw;
    }
    ++position_;
    return true;
}

void ContactFile::Close() {
    if (fd_ < 0) {
        return;
    }
    journal_->Release();
    const int fd = fd_;
    fd_ = -1;
    writing_ = false;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowIoError(errno);
    }
}

} // namespace contacts
