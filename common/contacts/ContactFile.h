#pragma once

#include "TZapis.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace contacts {

class WriteJournal;

// "Base.dat" opened for one operation. Reads and writes lock the slots they touch (shared for
// reading, exclusive for writing) so a reader in another process never sees half a record.
// Opening finishes a write that a killed process left half done; writes go through the journal
// beside the file, which this open keeps from its first write until it is closed, so the steps that
// follow a record write (removing a freed contact's photo) count as part of it.
// The file is closed by Close() or, on every other path, by the destructor.
class ContactFile {
public:
    // Opens the existing file for reading and writing at slot 0; IoError when it is missing or read-only.
    explicit ContactFile(const std::string& path);
    ~ContactFile();
    ContactFile(const ContactFile&) = delete;
    ContactFile& operator=(const ContactFile&) = delete;

    // File length / 728, asked of the system at every call; a trailing partial slot does not count.
    std::int64_t SlotCount() const;
    bool AtEnd() const;
    void Seek(std::int64_t slot);
    std::int64_t Position() const { return position_; }

    // Reads the slot at the position and moves one slot on.
    TZapis Read();
    // Reads up to maxSlots whole slots from the position in one go (never past the last whole slot).
    std::vector<TZapis> ReadMany(std::int64_t maxSlots);
    // Reads up to maxSlots whole slots from the position, undecoded, into `buffer` (resized to the slots
    // read times 728, its capacity reused between calls) and moves on past them; returns the slots read.
    std::int64_t ReadRawSlots(std::int64_t maxSlots, std::vector<std::uint8_t>& buffer);
    // Writes the slot at the position, all 728 bytes at once, synced to disk, and moves one slot on.
    // At the position equal to the slot count this appends, over any trailing partial slot.
    void Write(const TZapis& zapis);

    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    void RequireOpen() const;
    int fd_ = -1;
    std::int64_t position_ = 0;
    std::unique_ptr<WriteJournal> journal_;
};

} // namespace contacts
