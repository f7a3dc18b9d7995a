/*
 * Saves a slot's bytes before a write and puts them back after a failed one, journaling the
 * put-back or clearing the journal so it never holds the failed write.
 */
#include "SlotUndo.h"

#include "FileCalls.h"
#include "IoError.h"
#include "WriteJournal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

constexpr off_t kSlotBytes = static_cast<off_t>(kRecordSize);

} // namespace

SlotUndo::SlotUndo(int fd, off_t offset) : fd_(fd), offset_(offset) {
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        throwIoError(errno);
    }
    oldSize_ = info.st_size;
    // A slot wholly inside the file is overwritten; otherwise the write appends and undo
    // truncates.
    overwrites_ = offset_ + kSlotBytes <= oldSize_;
    if (overwrites_) {
        const RangeLock lock(fd_, offset_, kSlotBytes, F_RDLCK);
        readExactly(fd_, old_.data(), old_.size(), offset_);
    }
}

void SlotUndo::restore(WriteJournal& journal) const {
    try {
        const RangeLock lock(fd_, offset_, kSlotBytes, F_WRLCK);
        if (overwrites_) {
            try {
                RecordImage now{};
                readExactly(fd_, now.data(), now.size(), offset_);
                // The journal entry goes from the slot's current bytes back to the old ones; when
                // those cannot be read, the journal is cleared instead.
                journal.record(offset_ / kSlotBytes, &now, old_);
            } catch (const IoError&) {
                journal.forget();
            }
            [[maybe_unused]] const ssize_t put = pwrite(fd_, old_.data(), old_.size(), offset_);
        } else {
            journal.forget();
            [[maybe_unused]] const int cut = ftruncate(fd_, oldSize_);
        }
    } catch (const IoError&) {
        journal.forget(); // the slot stays locked by another program: nothing can be put back
    }
    // The result is ignored: the caller already reports the first failure.
    fdatasync(fd_);
}

} // namespace contacts
