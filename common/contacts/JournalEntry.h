#pragma once

#include "ContactRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace contacts {

// One entry of the write journal: magic, checksum of the rest, slot, whether the write appends, the
// slot's bytes before the write (zero for an append) and after it.
inline constexpr std::size_t kJournalEntrySize = 24 + 2 * kRecordSize;
using JournalEntryBytes = std::array<std::uint8_t, kJournalEntrySize>;

struct JournalEntry {
    std::int64_t slot = 0;
    bool appends = false;
    RecordImage before{};
    RecordImage after{};
};

JournalEntryBytes encodeJournalEntry(const JournalEntry& entry);

// Whether the bytes hold an entry at all (a cleared journal starts with zero).
bool journalEntryPresent(const JournalEntryBytes& bytes);

// The entry, only when every field is one that a write of ours into a book of `bookSize` bytes could
// have left: whole (the checksum holds), the slot a slot of the book or the one an append adds, an
// append's old bytes zero, the new bytes a record as the coding writes it. Anything else (an entry a
// power cut left half written, or a crafted one) is no write to finish.
std::optional<JournalEntry> decodeJournalEntry(const JournalEntryBytes& bytes, off_t bookSize);

} // namespace contacts
