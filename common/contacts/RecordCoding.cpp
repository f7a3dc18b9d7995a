/*
 * Lays a contact record out as the fixed-size slot image of the book file and reads it back. Each
 * text is stored as a length byte followed by its capacity of bytes, and the numbers as native
 * little-endian bytes. viewRecord alone reads the layout, and decodeRecord copies its views into
 * owned strings, so encoding and reading stay in step.
 */
#include "ContactRecord.h"

#include <bit>
#include <cstring>

namespace contacts {
namespace {

constexpr std::size_t kFioOffset = 0;
constexpr std::size_t kAdrOffset = 160;
// Each short text takes one length byte and 50 text bytes, so Mail1 at 416 leaves Mail2 at 467,
// and Tel3 at 671 runs through byte 721.
constexpr std::size_t kMail1Offset = 416;
constexpr std::size_t kMail2Offset = 467;
constexpr std::size_t kMail3Offset = 518;
constexpr std::size_t kTel1Offset = 569;
constexpr std::size_t kTel2Offset = 620;
constexpr std::size_t kTel3Offset = 671;
constexpr std::size_t kNomerOffset = 724;

// The memcpy of the double and the int32 copies native bytes, so the file's byte order matches
// only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the record coding assumes a little-endian machine");

void putShortString(RecordImage& out, std::size_t offset, std::size_t capacity, const std::string& text) {
    // Longer texts are cut: a 200-byte FIO is stored with length byte 150 and its first 150 bytes.
    // Bytes past the length keep the zero of the image encodeRecord starts from.
    const std::size_t length = text.size() < capacity ? text.size() : capacity;
    out[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(out.data() + offset + 1, text.data(), length);
}

std::string_view viewShortString(std::span<const std::uint8_t, kRecordSize> in, std::size_t offset,
                                 std::size_t capacity) {
    std::size_t length = in[offset];
    // A length byte above the capacity, as a damaged slot may hold, is clamped so the view never
    // runs past its field. The view points into the input, so it lives only as long as that
    // buffer.
    if (length > capacity) {
        length = capacity;
    }
    return {reinterpret_cast<const char*>(in.data() + offset + 1), length};
}

} // namespace

RecordImage encodeRecord(const ContactRecord& storedRecord) {
    RecordImage out{};
    putShortString(out, kFioOffset, kFioCapacity, storedRecord.FIO);
    std::memcpy(out.data() + kDataRojdOffset, &storedRecord.DataRojd, sizeof(double));
    putShortString(out, kAdrOffset, kAdrCapacity, storedRecord.Adr);
    putShortString(out, kMail1Offset, kShortCapacity, storedRecord.Mail1);
    putShortString(out, kMail2Offset, kShortCapacity, storedRecord.Mail2);
    putShortString(out, kMail3Offset, kShortCapacity, storedRecord.Mail3);
    putShortString(out, kTel1Offset, kShortCapacity, storedRecord.Tel1);
    putShortString(out, kTel2Offset, kShortCapacity, storedRecord.Tel2);
    putShortString(out, kTel3Offset, kShortCapacity, storedRecord.Tel3);
    out[kDeletedOffset] = storedRecord.Deleted;
    std::memcpy(out.data() + kNomerOffset, &storedRecord.Nomer, sizeof(std::int32_t));
    return out;
}

RecordImage encodeLiveRecord(const ContactRecord& record, std::int32_t slot) {
    RecordImage out = encodeRecord(record);
    // Whatever Deleted and Nomer the record carries, the slot is written live and numbered by its
    // slot index.
    out[kDeletedOffset] = 0;
    std::memcpy(out.data() + kNomerOffset, &slot, sizeof(std::int32_t));
    return out;
}

std::string decodeRecordFIO(std::span<const std::uint8_t, kRecordSize> in) {
    return std::string(viewShortString(in, kFioOffset, kFioCapacity));
}

RecordView viewRecord(std::span<const std::uint8_t, kRecordSize> in) {
    RecordView view;
    view.FIO = viewShortString(in, kFioOffset, kFioCapacity);
    view.DataRojd = decodeRecordDataRojd(in);
    view.Adr = viewShortString(in, kAdrOffset, kAdrCapacity);
    view.Mail1 = viewShortString(in, kMail1Offset, kShortCapacity);
    view.Mail2 = viewShortString(in, kMail2Offset, kShortCapacity);
    view.Mail3 = viewShortString(in, kMail3Offset, kShortCapacity);
    view.Tel1 = viewShortString(in, kTel1Offset, kShortCapacity);
    view.Tel2 = viewShortString(in, kTel2Offset, kShortCapacity);
    view.Tel3 = viewShortString(in, kTel3Offset, kShortCapacity);
    view.Deleted = decodeRecordDeleted(in);
    std::memcpy(&view.Nomer, in.data() + kNomerOffset, sizeof(std::int32_t));
    return view;
}

RecordView viewRecord(const ContactRecord& storedRecord) {
    return RecordView{storedRecord.FIO,   storedRecord.DataRojd, storedRecord.Adr,  storedRecord.Mail1,
                      storedRecord.Mail2, storedRecord.Mail3,    storedRecord.Tel1, storedRecord.Tel2,
                      storedRecord.Tel3,  storedRecord.Deleted,  storedRecord.Nomer};
}

ContactRecord freeSlotRecord() {
    ContactRecord storedRecord;
    // Only Deleted is set; every other field keeps its default.
    storedRecord.Deleted = 1;
    return storedRecord;
}

// The copy of the view: the slot's layout is written down once, in viewRecord.
ContactRecord decodeRecord(std::span<const std::uint8_t, kRecordSize> in) {
    // The views point into `in`; copying them into strings makes the record independent of that
    // buffer.
    const RecordView view = viewRecord(in);
    ContactRecord storedRecord;
    storedRecord.FIO = std::string(view.FIO);
    storedRecord.DataRojd = view.DataRojd;
    storedRecord.Adr = std::string(view.Adr);
    storedRecord.Mail1 = std::string(view.Mail1);
    storedRecord.Mail2 = std::string(view.Mail2);
    storedRecord.Mail3 = std::string(view.Mail3);
    storedRecord.Tel1 = std::string(view.Tel1);
    storedRecord.Tel2 = std::string(view.Tel2);
    storedRecord.Tel3 = std::string(view.Tel3);
    storedRecord.Deleted = view.Deleted;
    storedRecord.Nomer = view.Nomer;
    return storedRecord;
}

} // namespace contacts
