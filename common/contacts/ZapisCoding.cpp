/*
 * Converts a TZapis to and from its fixed kZapisSize byte image, where each string sits at a fixed
 * offset as a length byte followed by its bytes, and the date and number are copied raw.
 * encodeZapis and decodeZapis cover the whole record. The single-field decoders read the name,
 * date or deleted flag straight from an image without building a TZapis.
 */
#include "TZapis.h"

#include <bit>
#include <cstring>

namespace contacts {
namespace {

// The offsets leave 256 bytes for the address and 51 for each mail and phone field, the length
// byte included.
constexpr std::size_t kFioOffset = 0;
constexpr std::size_t kDataRojdOffset = 152;
constexpr std::size_t kAdrOffset = 160;
constexpr std::size_t kMail1Offset = 416;
constexpr std::size_t kMail2Offset = 467;
constexpr std::size_t kMail3Offset = 518;
constexpr std::size_t kTel1Offset = 569;
constexpr std::size_t kTel2Offset = 620;
constexpr std::size_t kTel3Offset = 671;
constexpr std::size_t kNomerOffset = 724;

// The double and int32 are copied byte for byte, so the stored byte order matches only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "the record coding assumes a little-endian machine");

void putShortString(ZapisBytes& out, std::size_t offset, std::size_t capacity, const std::string& text) {
    // A longer text is cut to capacity, so the length byte never claims more than the field holds.
    const std::size_t length = text.size() < capacity ? text.size() : capacity;
    out[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(out.data() + offset + 1, text.data(), length);
}

std::string getShortString(std::span<const std::uint8_t, kZapisSize> in, std::size_t offset, std::size_t capacity) {
    std::size_t length = in[offset];
    // A length byte beyond capacity, as a damaged file may hold, is clamped, so the read never
    // runs into the next field.
    if (length > capacity) {
        length = capacity;
    }
    return std::string(reinterpret_cast<const char*>(in.data() + offset + 1), length);
}

} // namespace

ZapisBytes encodeZapis(const TZapis& zapis) {
    // Zero-filled first, so the bytes past each string's length are zero and equal records give
    // equal images.
    ZapisBytes out{};
    putShortString(out, kFioOffset, kFioCapacity, zapis.FIO);
    std::memcpy(out.data() + kDataRojdOffset, &zapis.DataRojd, sizeof(double));
    putShortString(out, kAdrOffset, kAdrCapacity, zapis.Adr);
    putShortString(out, kMail1Offset, kShortCapacity, zapis.Mail1);
    putShortString(out, kMail2Offset, kShortCapacity, zapis.Mail2);
    putShortString(out, kMail3Offset, kShortCapacity, zapis.Mail3);
    putShortString(out, kTel1Offset, kShortCapacity, zapis.Tel1);
    putShortString(out, kTel2Offset, kShortCapacity, zapis.Tel2);
    putShortString(out, kTel3Offset, kShortCapacity, zapis.Tel3);
    out[kDeletedOffset] = zapis.Deleted;
    std::memcpy(out.data() + kNomerOffset, &zapis.Nomer, sizeof(std::int32_t));
    return out;
}

std::string decodeZapisFIO(std::span<const std::uint8_t, kZapisSize> in) {
    return getShortString(in, kFioOffset, kFioCapacity);
}

double decodeZapisDataRojd(std::span<const std::uint8_t, kZapisSize> in) {
    double dataRojd = 0.0;
    std::memcpy(&dataRojd, in.data() + kDataRojdOffset, sizeof(double));
    return dataRojd;
}

std::uint8_t decodeZapisDeleted(std::span<const std::uint8_t, kZapisSize> in) {
    return in[kDeletedOffset];
}

TZapis decodeZapis(std::span<const std::uint8_t, kZapisSize> in) {
    TZapis zapis;
    zapis.FIO = getShortString(in, kFioOffset, kFioCapacity);
    zapis.DataRojd = decodeZapisDataRojd(in);
    zapis.Adr = getShortString(in, kAdrOffset, kAdrCapacity);
    zapis.Mail1 = getShortString(in, kMail1Offset, kShortCapacity);
    zapis.Mail2 = getShortString(in, kMail2Offset, kShortCapacity);
    zapis.Mail3 = getShortString(in, kMail3Offset, kShortCapacity);
    zapis.Tel1 = getShortString(in, kTel1Offset, kShortCapacity);
    zapis.Tel2 = getShortString(in, kTel2Offset, kShortCapacity);
    zapis.Tel3 = getShortString(in, kTel3Offset, kShortCapacity);
    zapis.Deleted = decodeZapisDeleted(in);
    std::memcpy(&zapis.Nomer, in.data() + kNomerOffset, sizeof(std::int32_t));
    return zapis;
}

// A default TZapis whose only set field is Deleted = 1.
TZapis freeZapis() {
    TZapis zapis;
    zapis.Deleted = 1;
    return zapis;
}

} // namespace contacts
