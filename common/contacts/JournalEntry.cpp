#include "JournalEntry.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace contacts {
namespace {

constexpr std::uint32_t kMagic = 0x324E4A56; // "VJN2"
constexpr std::size_t kChecksumOffset = 4;
constexpr std::size_t kSlotOffset = 8;
constexpr std::size_t kAppendsOffset = 16;
constexpr std::size_t kBeforeOffset = 24;
constexpr std::size_t kAfterOffset = kBeforeOffset + kRecordSize;
static_assert(kAfterOffset + kRecordSize == kJournalEntrySize);

template <typename T> void put(JournalEntryBytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T> T get(const JournalEntryBytes& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

RecordImage SlotBytes(const JournalEntryBytes& bytes, std::size_t offset) {
    RecordImage slot{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kRecordSize, slot.begin());
    return slot;
}

// FNV-1a: enough to tell an entry written whole from one a power cut left half on the disk.
std::uint32_t checksum(const JournalEntryBytes& bytes) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = kSlotOffset; i < bytes.size(); ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

// The slot must name a slot of the book (or the one an append adds) and stay a number the photo
// names and the list can carry; checked before anything multiplies it by the record size.
bool slotFits(std::int64_t slot, bool appends, off_t bookSize) {
    const std::int64_t slots = bookSize / static_cast<off_t>(kRecordSize);
    if (slot < 0 || slot > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    return appends ? slot <= slots : slot < slots;
}

// Records are written only as the coding makes them, so their bytes survive decoding and coding again:
// length bytes within their fields, nothing in the bytes no field covers.
bool codedRecord(const RecordImage& bytes) {
    return encodeRecord(decodeRecord(bytes)) == bytes;
}

} // namespace

JournalEntryBytes encodeJournalEntry(const JournalEntry& entry) {
    JournalEntryBytes bytes{};
    put(bytes, 0, kMagic);
    put(bytes, kSlotOffset, entry.slot);
    put(bytes, kAppendsOffset, std::uint64_t{entry.appends ? 1u : 0u});
    if (!entry.appends) {
        std::copy(entry.before.begin(), entry.before.end(), bytes.begin() + kBeforeOffset);
    }
    std::copy(entry.after.begin(), entry.after.end(), bytes.begin() + kAfterOffset);
    put(bytes, kChecksumOffset, checksum(bytes));
    return bytes;
}

bool journalEntryPresent(const JournalEntryBytes& bytes) {
    return get<std::uint32_t>(bytes, 0) != 0;
}

std::optional<JournalEntry> decodeJournalEntry(const JournalEntryBytes& bytes, off_t bookSize) {
    if (get<std::uint32_t>(bytes, 0) != kMagic || get<std::uint32_t>(bytes, kChecksumOffset) != checksum(bytes)) {
        return std::nullopt;
    }
    const std::uint64_t appends = get<std::uint64_t>(bytes, kAppendsOffset);
    JournalEntry entry;
    entry.slot = get<std::int64_t>(bytes, kSlotOffset);
    entry.appends = appends == 1;
    entry.before = SlotBytes(bytes, kBeforeOffset);
    entry.after = SlotBytes(bytes, kAfterOffset);
    const bool noBefore = std::all_of(entry.before.begin(), entry.before.end(), [](std::uint8_t b) { return b == 0; });
    if (appends > 1 || !slotFits(entry.slot, entry.appends, bookSize) || (entry.appends && !noBefore) ||
        !codedRecord(entry.after)) {
        return std::nullopt;
    }
    return entry;
}

} // namespace contacts
