#include "ContactFile.h"

#include "FileCalls.h"
#include "IoError.h"
#include "SlotUndo.h"
#include "WriteJournal.h"
#include "WriterLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr off_t kSlotBytes = static_cast<off_t>(kRecordSize);

// Slots whose offset stays below the writer lock's byte.
constexpr std::int64_t kMostSlots = std::numeric_limits<off_t>::max() / kSlotBytes - 1;

} // namespace

ContactFile::ContactFile(const std::string& path) {
    do {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        throwIoError(errno);
    }
    // Only a plain file holds slots; a device or pipe under the name would block or lie about its size.
    struct stat info {};
    const int error = fstat(fd_, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : EINVAL);
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
        throwIoError(error);
    }
    journal_ = std::make_unique<WriteJournal>(path, fd_);
    try {
        // A live writer holds the writer lock until it closes the book, and its entry describes a write
        // in progress, not one to finish: then the book is read as it stands, without waiting.
        if (tryTakeWriterLock(fd_)) {
            takeOverJournal();
            dropWriterLock(fd_);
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

void ContactFile::takeOverJournal() {
    journal_->prepare();
    journal_->recover();
}

void ContactFile::beginWriting() {
    requireOpen();
    if (writing_) {
        return;
    }
    takeWriterLock(fd_);
    writing_ = true;
    // The writer before may have been killed after this open began.
    takeOverJournal();
}

void ContactFile::requireOpen() const {
    if (fd_ < 0) {
        throwIoError(EBADF);
    }
}

std::int64_t ContactFile::slotCount() const {
    requireOpen();
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        throwIoError(errno);
    }
    return static_cast<std::int64_t>(info.st_size / kSlotBytes);
}

bool ContactFile::atEnd() const {
    return position_ >= slotCount();
}

void ContactFile::seek(std::int64_t slot) {
    requireOpen();
    if (slot < 0 || slot > kMostSlots) {
        throwIoError(EINVAL);
    }
    position_ = slot;
}

ContactRecord ContactFile::read() {
    requireOpen();
    if (position_ >= slotCount()) {
        throwIoError(EIO); // reading beyond the last whole slot: there is no record there
    }
    RecordImage bytes{};
    readSlots(bytes.data(), 1);
    ++position_;
    return decodeRecord(bytes);
}

std::vector<ContactRecord> ContactFile::readMany(std::int64_t maxSlots) {
    requireOpen();
    const std::int64_t available = slotCount() - position_;
    const std::int64_t count = available < maxSlots ? available : maxSlots;
    std::vector<ContactRecord> records;
    if (count <= 0) {
        return records;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count) * kRecordSize);
    readSlots(buffer.data(), count);
    records.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        records.push_back(decodeRecord(std::span<const std::uint8_t, kRecordSize>(
            buffer.data() + static_cast<std::size_t>(i) * kRecordSize, kRecordSize)));
    }
    position_ += count;
    return records;
}

// The writer needs no lock to read: no other open can write while it holds the writer lock. Anyone
// else locks the slots it reads, so a writer in another process never leaves it half a record.
void ContactFile::readSlots(std::uint8_t* data, std::int64_t count) const {
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    const std::size_t size = static_cast<std::size_t>(count) * kSlotBytes;
    if (writing_) {
        readExactly(fd_, data, size, offset);
        return;
    }
    const RangeLock lock(fd_, offset, static_cast<off_t>(size), F_RDLCK);
    readExactly(fd_, data, size, offset);
}

std::int64_t ContactFile::readRawSlots(std::int64_t maxSlots, std::vector<std::uint8_t>& buffer) {
    requireOpen();
    const std::int64_t available = slotCount() - position_;
    const std::int64_t count = available < maxSlots ? available : maxSlots;
    if (count <= 0) {
        buffer.clear();
        return 0;
    }
    buffer.resize(static_cast<std::size_t>(count) * kRecordSize);
    readSlots(buffer.data(), count);
    position_ += count;
    return count;
}

void ContactFile::write(const ContactRecord& storedRecord) {
    writeIf(storedRecord, nullptr);
}

bool ContactFile::writeIf(const ContactRecord& storedRecord, const SlotCheck& stillExpected) {
    requireOpen();
    if (position_ > kMostSlots) {
        throwIoError(EFBIG);
    }
    beginWriting();
    const RecordImage bytes = encodeRecord(storedRecord);
    const off_t offset = static_cast<off_t>(position_) * kSlotBytes;
    const SlotUndo undo(fd_, offset);
    if (stillExpected && !stillExpected(undo.old())) {
        return false;
    }
    // Journal first: a kill inside the record write below leaves part of each version in the slot.
    // A journal that cannot take the entry leaves the write in place, as it was before journals.
    journal_->record(position_, undo.old(), bytes);
    try {
        {
            // Only the write itself keeps readers out, so a long run of writes never starves them.
            const RangeLock lock(fd_, offset, kSlotBytes, F_WRLCK);
            writeExactly(fd_, bytes.data(), bytes.size(), offset);
        }
        syncData(fd_);
    } catch (const IoError&) {
        // A write the disk did not take must not stay behind: the caller reports it as not done.
        undo.restore(*journal_);
        throw;
    }
    ++position_;
    return true;
}

std::int64_t ContactFile::appendAll(std::span<const RecordImage> images) {
    requireOpen();
    beginWriting();
    const std::int64_t first = slotCount();
    const auto count = static_cast<std::int64_t>(images.size());
    if (first + count > kMostSlots) {
        throwIoError(EFBIG);
    }
    const std::size_t bytes = images.size_bytes();
    static_assert(sizeof(RecordImage) == kRecordSize, "images lie one after another as the slots do");
    const off_t offset = static_cast<off_t>(first) * kSlotBytes;
    try {
        {
            const RangeLock lock(fd_, offset, static_cast<off_t>(bytes), F_WRLCK);
            writeExactly(fd_, reinterpret_cast<const std::uint8_t*>(images.data()), bytes, offset);
        }
        syncData(fd_);
    } catch (const IoError&) {
        // Contacts the caller reports as not added must not turn up in the book later.
        [[maybe_unused]] const int cut = ::ftruncate(fd_, offset);
        throw;
    }
    position_ = first + count;
    return first;
}

void ContactFile::close() {
    if (fd_ < 0) {
        return;
    }
    journal_->release();
    const int fd = fd_;
    fd_ = -1;
    writing_ = false;
    if (::close(fd) != 0 && errno != EINTR) {
        throwIoError(errno);
    }
}

} // namespace contacts
