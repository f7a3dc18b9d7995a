/*
 * Reads and writes the contact slots of a ContactFile. The list and the free-slot searches read
 * kSlotsPerRead slots per call into one reused buffer and look only at the Deleted byte, plus the
 * name for the list. The single-slot helpers first seek to the slot and then read or write,
 * because the file's position is shared by every call. Writes for a listed contact go through
 * writeListed, which hands writeIf a check that the slot still holds that contact. chooseNewSlot
 * becomes the writer before it searches, so the slot it finds cannot be taken by another copy
 * before the write.
 */
#include "RecordStore.h"

#include <span>
#include <vector>

namespace store {
namespace {

// About 730 KB per read: large enough for sequential speed, small enough to keep memory flat.
constexpr std::int64_t kSlotsPerRead = 1024;

// Integer percent, truncated. For example, 3 of 8 slots read gives 300 / 8 = 37. A file of zero
// slots reports 100 instead of dividing by zero.
int percent(std::int64_t done, std::int64_t slots) {
    return slots > 0 ? static_cast<int>(done * 100 / slots) : 100;
}

// A name longer than its field is listed whole after an add or an update but stored cut.
contacts::ContactFile::SlotCheck stillHolds(const ListedRecord& listed) {
    // The name is cut to kFioCapacity before it is compared, so a listed name that was stored cut
    // still matches. A null image fails the check, and so does a Deleted byte other than 0.
    return [fio = listed.fio.substr(0, contacts::kFioCapacity)](const contacts::RecordImage* present) {
        return present != nullptr && (*present)[contacts::kDeletedOffset] == 0 &&
               contacts::decodeRecordFIO(*present) == fio;
    };
}

// The write goes to the slot the record was listed from, never to its Nomer.
void writeListed(contacts::ContactFile& file, const ListedRecord& listed, const contacts::ContactRecord& storedRecord) {
    file.seek(listed.slot);
    if (!file.writeIf(storedRecord, stillHolds(listed))) {
        throw RecordChanged();
    }
}

} // namespace

RecordChanged::RecordChanged() : std::runtime_error("Запись изменена или удалена другой копией программы.") {}

void readLiveRecords(contacts::ContactFile& file, const std::function<void(int percent)>& progress,
                     const std::function<void(ListedRecord record)>& live) {
    // The list needs only the name and the Deleted byte, so the other fields are never decoded.
    std::vector<std::uint8_t> buffer;
    std::int64_t done = 0;
    // The scan starts at the file's current position, so slot numbers count from there and not
    // from 0.
    std::int64_t slot = file.position();
    for (std::int64_t read = file.readRawSlots(kSlotsPerRead, buffer); read > 0;
         read = file.readRawSlots(kSlotsPerRead, buffer)) {
        // The file may grow or shrink under another program, so the total is asked once per chunk.
        const std::int64_t slots = file.slotCount();
        for (std::int64_t i = 0; i < read; ++i, ++slot) {
            // A fixed-size view of record i inside the chunk. Nothing is copied or decoded.
            const std::span<const std::uint8_t, contacts::kRecordSize> bytes(
                buffer.data() + static_cast<std::size_t>(i) * contacts::kRecordSize, contacts::kRecordSize);
            ++done;
            progress(percent(done, slots));
            // Only Deleted == 0 is live. Any other value, 1 or otherwise, is left out of the list.
            if (bytes[contacts::kDeletedOffset] == 0) {
                live(ListedRecord{contacts::decodeRecordFIO(bytes), static_cast<std::int32_t>(slot)});
            }
        }
    }
}

std::int64_t findFreeSlot(contacts::ContactFile& file) {
    // Only the Deleted byte of each slot matters here, so the slots are looked at undecoded.
    file.seek(0);
    std::vector<std::uint8_t> buffer;
    std::int64_t slot = 0;
    for (std::int64_t read = file.readRawSlots(kSlotsPerRead, buffer); read > 0;
         read = file.readRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < read; ++i, ++slot) {
            // Exactly 1 counts as free. A slot whose Deleted byte is neither 0 nor 1 is neither
            // listed nor reused.
            if (buffer[static_cast<std::size_t>(i) * contacts::kRecordSize + contacts::kDeletedOffset] == 1) {
                return slot;
            }
        }
    }
    // Either the file has no slots or every slot holds a byte other than 1.
    return -1;
}

// The same chunked scan as findFreeSlot, but it collects every free slot in ascending order. The
// result is empty when there are none.
std::vector<std::int64_t> findFreeSlots(contacts::ContactFile& file) {
    file.seek(0);
    std::vector<std::uint8_t> buffer;
    std::vector<std::int64_t> free;
    std::int64_t slot = 0;
    for (std::int64_t read = file.readRawSlots(kSlotsPerRead, buffer); read > 0;
         read = file.readRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < read; ++i, ++slot) {
            if (buffer[static_cast<std::size_t>(i) * contacts::kRecordSize + contacts::kDeletedOffset] == 1) {
                free.push_back(slot);
            }
        }
    }
    return free;
}

std::int32_t chooseNewSlot(contacts::ContactFile& file) {
    // The writer role is taken before the search, so the search and the later write see the same
    // file.
    file.beginWriting();
    std::int64_t slot = findFreeSlot(file);
    if (slot < 0) {
        // With no free slot, the new contact is appended. In a file of 5 slots with none free, the
        // slot is 5, one past the last.
        slot = file.slotCount();
    }
    return static_cast<std::int32_t>(slot);
}

std::int32_t writeNewRecord(contacts::ContactFile& file, contacts::ContactRecord storedRecord) {
    const std::int32_t slot = chooseNewSlot(file);
    // rewriteRecord sets Nomer to the chosen slot and Deleted to 0, so the caller's values for
    // them are overwritten.
    rewriteRecord(file, slot, std::move(storedRecord));
    return slot;
}

contacts::ContactRecord readRecord(contacts::ContactFile& file, std::int32_t slot) {
    file.seek(slot);
    return file.read();
}

void rewriteRecord(contacts::ContactFile& file, std::int32_t slot, contacts::ContactRecord storedRecord) {
    // Nomer is set to the slot, so a record read back later agrees with where it lies.
    storedRecord.Nomer = slot;
    storedRecord.Deleted = 0;
    file.seek(slot);
    file.write(storedRecord);
}

void freeRecord(contacts::ContactFile& file, std::int32_t slot) {
    file.seek(slot);
    // A freed slot holds the free record, so findFreeSlot can reuse it.
    file.write(contacts::freeSlotRecord());
}

void rewriteListedRecord(contacts::ContactFile& file, const ListedRecord& listed,
                         contacts::ContactRecord storedRecord) {
    // These fields are set before the check, but nothing is written unless writeListed's check
    // passes.
    storedRecord.Nomer = listed.slot;
    storedRecord.Deleted = 0;
    writeListed(file, listed, storedRecord);
}

void freeListedRecord(contacts::ContactFile& file, const ListedRecord& listed) {
    writeListed(file, listed, contacts::freeSlotRecord());
}

} // namespace store
