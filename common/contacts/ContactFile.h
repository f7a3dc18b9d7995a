#pragma once

#include "ContactRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace contacts {

class WriteJournal;

// "Base.dat" opened for one operation. Reads and writes lock the slots they touch (shared for
// reading, exclusive for writing) so a reader in another process never sees half a record; the writer
// (below) reads without locks, since nothing else writes while it is the writer.
// A book has one writer at a time: the open that first writes takes the writer lock and keeps it until
// it is closed, so what it read before writing (a free slot, the end of the file, a slot's contact)
// stays as read, and the steps that follow a record write (removing a freed contact's photo) count as
// part of it. Locks are always taken in one order, the writer lock before a slot's, and never waited
// for longer than lockPatience(): a book another program keeps locked raises IoError instead.
// Opening finishes a write that a killed writer left half done; writes go through the journal beside
// the file when it can be used, straight into the book otherwise.
// The file is closed by Close() or, on every other path, by the destructor.
class ContactFile {
public:
    // Opens the existing file for reading and writing at slot 0; IoError when it is missing or read-only.
    explicit ContactFile(const std::string& path);
    ~ContactFile();
    ContactFile(const ContactFile&) = delete;
    ContactFile& operator=(const ContactFile&) = delete;

    // File length / 728, asked of the system at every call; a trailing partial slot does not count.
    std::int64_t slotCount() const;
    bool atEnd() const;
    void seek(std::int64_t slot);
    std::int64_t position() const { return position_; }

    // Reads the slot at the position and moves one slot on.
    ContactRecord read();
    // Reads up to maxSlots whole slots from the position in one go (never past the last whole slot).
    std::vector<ContactRecord> readMany(std::int64_t maxSlots);
    // Reads up to maxSlots whole slots from the position, undecoded, into `buffer` (resized to the slots
    // read times 728, its capacity reused between calls) and moves on past them; returns the slots read.
    std::int64_t readRawSlots(std::int64_t maxSlots, std::vector<std::uint8_t>& buffer);
    // Writes the slot at the position, all 728 bytes at once, synced to disk, and moves one slot on.
    // At the position equal to the slot count this appends, over any trailing partial slot.
    void write(const ContactRecord& storedRecord);
    // The slot's bytes as they stand, or none when the slot lies at or past the end of the file.
    using SlotCheck = std::function<bool(const RecordImage* present)>;
    // Write, only when `stillExpected` accepts what the slot holds, looked at under the slot's lock once
    // this open is the writer, so nothing else can change the slot before the write; false, with
    // nothing written and the position kept, otherwise.
    bool writeIf(const ContactRecord& storedRecord, const SlotCheck& stillExpected);
    // Appends the records after the last whole slot (over any trailing partial slot) in one write, synced
    // once, and moves the position past them. A writer killed meanwhile leaves the records it wrote whole
    // and at most one partial slot, which counts as no record: each contact is there whole or not at all.
    // Returns the first slot written.
    std::int64_t appendAll(std::span<const RecordImage> images);
    // Makes this open the book's writer until it is closed (writes do it themselves); raises IoError
    // when another writer keeps the book longer than the lock patience.
    void beginWriting();

    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    void requireOpen() const;
    void takeOverJournal();
    // Reads `count` whole slots from the position into `data`, the position left as it is.
    void readSlots(std::uint8_t* data, std::int64_t count) const;
    int fd_ = -1;
    bool writing_ = false;
    std::int64_t position_ = 0;
    std::unique_ptr<WriteJournal> journal_;
};

} // namespace contacts
