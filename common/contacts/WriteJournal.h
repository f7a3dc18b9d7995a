#pragma once

#include "TZapis.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace contacts {

// The side file "Base.dat-journal" that makes a record write all-or-nothing. A 728-byte write
// crosses a page boundary in most slots, and a process killed during it keeps the first page only;
// so the new bytes go to the journal first, and whoever opens the book next finds a write that was
// cut off and finishes it. The entry stays until the operation's file is closed, so a contact freed
// but killed before its photo was removed gets the photo removed as well.
class WriteJournal {
public:
    // `basePath` is "Base.dat"; `baseFd` its open descriptor.
    WriteJournal(std::string basePath, int baseFd);
    ~WriteJournal();
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    // Finishes a write another process was killed in, unless a live writer holds the journal.
    void Recover();
    // Takes the journal for this open (waiting for another writer's operation to end), then records,
    // synced, the bytes `slot` holds (none when the write appends) and those about to go there.
    void Record(std::int64_t slot, const ZapisBytes* before, const ZapisBytes& after);
    // Forgets the entry and lets other writers in. Best effort: an entry left behind describes what
    // the file already holds, so finishing it again changes nothing.
    void Release();
    // Forgets the entry but keeps the journal (best effort).
    void Forget();

    static std::string PathFor(const std::string& basePath);

private:
    void Open(bool create);
    void Replay(std::int64_t slot, const ZapisBytes* before, const ZapisBytes& after);
    void CloseJournal();
    std::string basePath_;
    int baseFd_;
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace contacts
