#include "TZapis.h"

#include <bit>
#include <cstring>

namespace contacts {
namespace {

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

static_assert(std::endian::native == std::endian::little, "the record coding assumes a little-endian machine");

void PutShortString(ZapisBytes& out, std::size_t offset, std::size_t capacity, const std::string& text) {
    const std::size_t length = text.size() < capacity ? text.size() : capacity;
    out[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(out.data() + offset + 1, text.data(), length);
}

std::string GetShortString(std::span<const std::uint8_t, kZapisSize> in, std::size_t offset, std::size_t capacity) {
    std::size_t length = in[offset];
    if (length > capacity) {
        length = capacity;
    }
    return std::string(reinterpret_cast<const char*>(in.data() + offset + 1), length);
}

} // namespace

ZapisBytes EncodeZapis(const TZapis& zapis) {
    ZapisBytes out{};
    PutShortString(out, kFioOffset, kFioCapacity, zapis.FIO);
    std::memcpy(out.data() + kDataRojdOffset, &zapis.DataRojd, sizeof(double));
    PutShortString(out, kAdrOffset, kAdrCapacity, zapis.Adr);
    PutShortString(out, kMail1Offset, kShortCapacity, zapis.Mail1);
    PutShortString(out, kMail2Offset, kShortCapacity, zapis.Mail2);
    PutShortString(out, kMail3Offset, kShortCapacity, zapis.Mail3);
    PutShortString(out, kTel1Offset, kShortCapacity, zapis.Tel1);
    PutShortString(out, kTel2Offset, kShortCapacity, zapis.Tel2);
    PutShortString(out, kTel3Offset, kShortCapacity, zapis.Tel3);
    out[kDeletedOffset] = zapis.Deleted;
    std::memcpy(out.data() + kNomerOffset, &zapis.Nomer, sizeof(std::int32_t));
    return out;
}

std::string DecodeZapisFIO(std::span<const std::uint8_t, kZapisSize> in) {
    return GetShortString(in, kFioOffset, kFioCapacity);
}

double DecodeZapisDataRojd(std::span<const std::uint8_t, kZapisSize> in) {
    double dataRojd = 0.0;
    std::memcpy(&dataRojd, in.data() + kDataRojdOffset, sizeof(double));
    return dataRojd;
}

std::uint8_t DecodeZapisDeleted(std::span<const std::uint8_t, kZapisSize> in) {
    return in[kDeletedOffset];
}

TZapis DecodeZapis(std::span<const std::uint8_t, kZapisSize> in) {
    TZapis zapis;
    zapis.FIO = GetShortString(in, kFioOffset, kFioCapacity);
    zapis.DataRojd = DecodeZapisDataRojd(in);
    zapis.Adr = GetShortString(in, kAdrOffset, kAdrCapacity);
    zapis.Mail1 = GetShortString(in, kMail1Offset, kShortCapacity);
    zapis.Mail2 = GetShortString(in, kMail2Offset, kShortCapacity);
    zapis.Mail3 = GetShortString(in, kMail3Offset, kShortCapacity);
    zapis.Tel1 = GetShortString(in, kTel1Offset, kShortCapacity);
    zapis.Tel2 = GetShortString(in, kTel2Offset, kShortCapacity);
    zapis.Tel3 = GetShortString(in, kTel3Offset, kShortCapacity);
    zapis.Deleted = DecodeZapisDeleted(in);
    std::memcpy(&zapis.Nomer, in.data() + kNomerOffset, sizeof(std::int32_t));
    return zapis;
}

TZapis FreeZapis() {
    TZapis zapis;
    zapis.Deleted = 1;
    return zapis;
}

} // namespace contacts
