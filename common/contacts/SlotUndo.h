#pragma once

#include "ContactRecord.h"

#include <sys/types.h>

namespace contacts {

class WriteJournal;

// What a slot held before a write, so a write that failed (disk full, a failed sync) can be taken
// back: the old record goes back in place, or an appended slot is cut off again.
class SlotUndo {
public:
    // Reads the slot's bytes; the caller holds the book's writer lock, so no other write changes them.
    SlotUndo(int fd, off_t offset);
    // The slot's bytes before the write; none when the write appends.
    const RecordImage* old() const { return overwrites_ ? &old_ : nullptr; }
    // Best effort: the disk already failed once, and the caller reports that failure. The journal must
    // not keep the bytes that did not go in, or the next open would finish the write reported failed.
    void restore(WriteJournal& journal) const;

private:
    int fd_;
    off_t offset_;
    off_t oldSize_ = 0;
    bool overwrites_ = false;
    RecordImage old_{};
};

} // namespace contacts
