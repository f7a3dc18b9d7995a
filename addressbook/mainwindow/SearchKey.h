#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mainwindow {

// The first 8 bytes of a key as one number, most significant first, zero-padded.
std::uint64_t keyHead(std::string_view key);

// Whether a key whose head is `keyHead` can start with a prefix whose head is `prefixHead` and whose
// size is `prefixSize`: false only when one of the prefix's first 8 bytes differs.
bool headMayMatch(std::uint64_t keyHead, std::uint64_t prefixHead, std::size_t prefixSize);

// The size of a trimmed, lower-cased key once the characters a name check ignores are removed.
std::uint32_t normalizedSize(std::string_view searchKey);

// Whether a trimmed, lower-cased key equals `normalized` once the ignored characters are removed.
bool normalizesTo(std::string_view searchKey, std::string_view normalized);

} // namespace mainwindow
