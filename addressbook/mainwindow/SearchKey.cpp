/*
 * Packs the first eight bytes of a key into one number, so that a prefix test can reject most keys
 * with a single masked compare. It also counts and compares keys while skipping the characters a
 * name check ignores. This lets a duplicate test check the size first and compare bytes only when
 * the sizes agree.
 */
#include "SearchKey.h"

#include "TextRules.h"

namespace mainwindow {
namespace {

constexpr std::size_t kHeadBytes = 8;

} // namespace

std::uint64_t keyHead(std::string_view key) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < kHeadBytes; ++i) {
        // Bytes past the end count as zero: "ab" gives 0x6162000000000000.
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return head;
}

bool headMayMatch(std::uint64_t keyHead, std::uint64_t prefixHead, std::size_t prefixSize) {
    if (prefixSize == 0) {
        return true;
    }
    const std::size_t compared = prefixSize < kHeadBytes ? prefixSize : kHeadBytes;
    // For a prefix of 3 bytes, the mask keeps the top 24 bits (0xFFFFFF0000000000). A full 8 takes
    // its own branch, because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t mask = compared == kHeadBytes ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * compared));
    return ((keyHead ^ prefixHead) & mask) == 0;
}

std::uint32_t normalizedSize(std::string_view searchKey) {
    std::uint32_t size = 0;
    for (char c : searchKey) {
        size += contacts::isIgnoredInName(c) ? 0u : 1u;
    }
    return size;
}

bool normalizesTo(std::string_view searchKey, std::string_view normalized) {
    std::size_t at = 0;
    for (char c : searchKey) {
        if (contacts::isIgnoredInName(c)) {
            continue;
        }
        // A key with more kept characters than `normalized` fails here rather than at the final
        // size check.
        if (at == normalized.size() || normalized[at] != c) {
            return false;
        }
        ++at;
    }
    return at == normalized.size();
}

} // namespace mainwindow
