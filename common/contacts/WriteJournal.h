#pragma once

#include "ContactRecord.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace contacts {

// The side file "Base.dat-journal" that makes a record write all-or-nothing. A 728-byte write
// crosses a page boundary in most slots, and a process killed during it keeps the first page only;
// so the new bytes go to the journal first, and whoever opens the book next finds a write that was
// cut off and finishes it. The entry stays until the operation's file is closed, so a contact freed
// but killed before its photo was removed gets the photo removed as well.
//
// Only the book's one writer (the open holding the writer lock of ContactFile) calls Prepare, Recover
// and Record, so no lock of the journal's own is needed, and no lock is ever taken in another order.
// The journal only ever adds safety: one that cannot be used leaves the book to be written in place,
// as it was before there was a journal, and reading the book never depends on it.
class WriteJournal {
public:
    // `basePath` is "Base.dat"; `baseFd` its open descriptor.
    WriteJournal(std::string basePath, int baseFd);
    ~WriteJournal();
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    // Opens the journal, made at its full size when it is missing or short, so that a disk that fills
    // up later still takes every entry. Refuses, quietly, a journal that is a link, not a plain file,
    // or another user's file; a folder where it cannot be made; a disk without room for it.
    void prepare();
    bool usable() const { return fd_ >= 0; }
    // Finishes a write that a killed writer left, when its entry fits the book. Raises only for the book.
    void recover();
    // Records the bytes `slot` holds (none when the write appends) and those about to go there; an
    // overwrite's entry is synced before this returns. False when the journal did not take them: the
    // caller then writes in place.
    bool record(std::int64_t slot, const RecordImage* before, const RecordImage& after);
    // Forgets the entry (best effort: an entry left behind describes what the file already holds,
    // so finishing it again changes nothing).
    void forget();
    // Forgets the entry and closes the journal.
    void release();

    static std::string pathFor(const std::string& basePath);

private:
    void replay(std::int64_t slot, const RecordImage* before, const RecordImage& after);
    void closeJournal();
    std::string basePath_;
    int baseFd_;
    int fd_ = -1;
    bool holdsEntry_ = false;
};

} // namespace contacts
