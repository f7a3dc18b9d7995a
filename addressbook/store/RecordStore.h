#pragma once

#include "ContactFile.h"
#include "ContactRecord.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace store {

// A live record as the contact list needs it: the name bytes as stored and the slot it was read from.
// The slot, not the record's own Nomer, is what later reads and writes use: a damaged record whose
// Nomer disagrees with its slot must never make an edit land on another contact.
struct ListedRecord {
    std::string fio;
    std::int32_t slot = 0;
};

// The listed contact is no longer in its slot: another copy of the program freed it, put another
// contact there or changed it since the list was read. Nothing was written.
class RecordChanged : public std::runtime_error {
public:
    RecordChanged();
};

// Reads every slot from the file's position to its end with large sequential reads. After each record
// read, `progress` gets k * 100 / slot count (k records read so far); each record whose Deleted byte is
// 0 goes to `live`, in file order.
void readLiveRecords(contacts::ContactFile& file, const std::function<void(int percent)>& progress,
                     const std::function<void(ListedRecord record)>& live);

// The lowest slot whose Deleted byte is exactly 1, or -1 when no slot is free.
std::int64_t findFreeSlot(contacts::ContactFile& file);

// Makes the file the book's writer and finds where a new contact goes: the lowest free slot, or the end.
// The slot stays free for this open until it is closed, since no other copy can write meanwhile.
std::int32_t chooseNewSlot(contacts::ContactFile& file);

// Every slot whose Deleted byte is exactly 1, lowest first.
std::vector<std::int64_t> findFreeSlots(contacts::ContactFile& file);

// Writes a new contact into the lowest free slot, or appends it; Nomer and Deleted are set here.
// The search and the write are one step: the file is the book's writer from before the search on, so
// another copy of the program cannot take the same slot meanwhile. Returns the slot written.
std::int32_t writeNewRecord(contacts::ContactFile& file, contacts::ContactRecord storedRecord);

contacts::ContactRecord readRecord(contacts::ContactFile& file, std::int32_t slot);

// Rewrites a live contact in its own slot; Nomer becomes the slot and Deleted 0.
void rewriteRecord(contacts::ContactFile& file, std::int32_t slot, contacts::ContactRecord storedRecord);

// Overwrites the slot with the free record.
void freeRecord(contacts::ContactFile& file, std::int32_t slot);

// rewriteRecord and freeRecord for a contact as the list shows it: done only when its slot still holds
// it (live, with the listed name as stored), looked at in the same step as the write; RecordChanged
// otherwise.
void rewriteListedRecord(contacts::ContactFile& file, const ListedRecord& listed, contacts::ContactRecord storedRecord);
void freeListedRecord(contacts::ContactFile& file, const ListedRecord& listed);

} // namespace store
