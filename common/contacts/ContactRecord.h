#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace contacts {

// One contact as "Base.dat" stores it in a 728-byte slot. The field names are the file format's own.
// Texts are code-page-1251 bytes, one byte per character, exactly as they stand in the file.
struct ContactRecord {
    std::string FIO;          // full name: family name, given name, patronymic (at most 150 bytes)
    double DataRojd = 0.0;    // birth date in days since 30 December 1899 (a fraction is the time of day); NaN for none
    std::string Adr;          // postal address, its lines joined by CR LF (at most 255 bytes)
    std::string Mail1;        // first e-mail address (at most 50 bytes)
    std::string Mail2;        // second e-mail address
    std::string Mail3;        // third e-mail address
    std::string Tel1;         // first phone number (at most 50 bytes)
    std::string Tel2;         // second phone number
    std::string Tel3;         // third phone number
    std::uint8_t Deleted = 0; // 0 for a live contact, 1 for a free slot
    std::int32_t Nomer = 0;   // the slot the record was written to, counted from 0

    bool operator==(const ContactRecord&) const = default;
};

inline constexpr std::size_t kRecordSize = 728;
inline constexpr std::size_t kFioCapacity = 150;
inline constexpr std::size_t kAdrCapacity = 255;
inline constexpr std::size_t kShortCapacity = 50;
inline constexpr std::size_t kDataRojdOffset = 152;
inline constexpr std::size_t kDeletedOffset = 722;

using RecordImage = std::array<std::uint8_t, kRecordSize>;

// Texts longer than their capacity are cut; bytes that no field covers are written as zero,
// so equal records always give equal bytes.
RecordImage encodeRecord(const ContactRecord& storedRecord);
// The record as it is written live into `slot`: Deleted 0 and Nomer the slot, whatever the record says.
RecordImage encodeLiveRecord(const ContactRecord& record, std::int32_t slot);

// A length byte above the capacity takes the capacity; anything else is read as it stands.
ContactRecord decodeRecord(std::span<const std::uint8_t, kRecordSize> bytes);

// The FIO field alone, read as decodeRecord reads it: for a pass that needs only the names.
std::string decodeRecordFIO(std::span<const std::uint8_t, kRecordSize> bytes);

// The birth date and the Deleted byte alone, for a pass that looks at every slot but keeps few; inline,
// as such a pass calls them for each of a large book's slots.
inline double decodeRecordDataRojd(std::span<const std::uint8_t, kRecordSize> bytes) {
    double dataRojd = 0.0;
    std::memcpy(&dataRojd, bytes.data() + kDataRojdOffset, sizeof(double));
    return dataRojd;
}

inline std::uint8_t decodeRecordDeleted(std::span<const std::uint8_t, kRecordSize> bytes) {
    return bytes[kDeletedOffset];
}

// A record's fields seen in place, in the bytes of its slot or in a ContactRecord, for a pass over many
// slots that writes each out at once: decoding them into strings would cost more than using them.
struct RecordView {
    std::string_view FIO;
    double DataRojd = 0.0;
    std::string_view Adr;
    std::string_view Mail1;
    std::string_view Mail2;
    std::string_view Mail3;
    std::string_view Tel1;
    std::string_view Tel2;
    std::string_view Tel3;
    std::uint8_t Deleted = 0;
    std::int32_t Nomer = 0;
};

// The fields as decodeRecord reads them; the view lives as long as `bytes`.
RecordView viewRecord(std::span<const std::uint8_t, kRecordSize> bytes);

// The fields of a decoded record; the view lives as long as the record.
RecordView viewRecord(const ContactRecord& storedRecord);

// The record that marks a free slot: all zero but Deleted = 1.
ContactRecord freeSlotRecord();

} // namespace contacts
