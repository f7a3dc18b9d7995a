#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace contacts {

// Texts are code-page-1251 bytes, one byte per character, exactly as they stand in the file.
struct TZapis {
    std::string FIO;
    double DataRojd = 0.0;
    std::string Adr;
    std::string Mail1;
    std::string Mail2;
    std::string Mail3;
    std::string Tel1;
    std::string Tel2;
    std::string Tel3;
    std::uint8_t Deleted = 0;
    std::int32_t Nomer = 0;

    bool operator==(const TZapis&) const = default;
};

inline constexpr std::size_t kZapisSize = 728;
inline constexpr std::size_t kFioCapacity = 150;
inline constexpr std::size_t kAdrCapacity = 255;
inline constexpr std::size_t kShortCapacity = 50;
inline constexpr std::size_t kDeletedOffset = 722;

using ZapisBytes = std::array<std::uint8_t, kZapisSize>;

// Texts longer than their capacity are cut; bytes that no field covers are written as zero,
// so equal records always give equal bytes.
ZapisBytes encodeZapis(const TZapis& zapis);

// A length byte above the capacity takes the capacity; anything else is read as it stands.
TZapis decodeZapis(std::span<const std::uint8_t, kZapisSize> bytes);

// The FIO field alone, read as DecodeZapis reads it: for a pass that needs only the names.
std::string decodeZapisFIO(std::span<const std::uint8_t, kZapisSize> bytes);

// The birth date and the Deleted byte alone, for a pass that looks at every slot but keeps few.
double decodeZapisDataRojd(std::span<const std::uint8_t, kZapisSize> bytes);
std::uint8_t decodeZapisDeleted(std::span<const std::uint8_t, kZapisSize> bytes);

// The record that marks a free slot: all zero but Deleted = 1.
TZapis freeZapis();

} // namespace contacts
