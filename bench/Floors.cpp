/*
 * Computes the floors the benchmarks compare against: the least work that gives a sorted list of
 * the live names, and a prefix search over captions. File passes go through forEachLiveNameInFile,
 * which streams the file in blocks of whole slots and hands each live slot's name bytes, still in
 * code page 1251, to a visitor. Byte tables built once from the program's own conversion and
 * lower-casing replace per-character calls in the inner loops.
 */
#include "Floors.h"

#include "ContactRecord.h"
#include "Cp1251.h"
#include "TextRules.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

// Visits the name bytes of every live slot of a block of whole slots.
template <typename Visit> void forEachLiveName(const char* content, std::size_t slotCount, Visit& visit) {
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        const char* record = content + slot * contacts::kRecordSize;
        if (record[contacts::kDeletedOffset] != 0) {
            continue;
        }
        // The first byte is the name's length, clamped to kFioCapacity; the name bytes follow it.
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]), contacts::kFioCapacity);
        visit(std::string_view(record + 1, length));
    }
}

// Reads the file once, sequentially, in blocks of whole slots that stay in the cache.
template <typename Visit> void forEachLiveNameInFile(const std::string& path, Visit visit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    constexpr std::size_t kBlockSlots = 1024;
    std::vector<char> block(kBlockSlots * contacts::kRecordSize);
    std::size_t filled = 0;
    ssize_t got = 0;
    // A read may return part of a slot. Whole slots are visited and the remainder is moved to the
    // front: with 2.5 slots filled, two are visited and the half slot waits for the next read. A
    // fragment left at the end of the file is never visited.
    while ((got = ::read(fd, block.data() + filled, block.size() - filled)) > 0) {
        filled += static_cast<std::size_t>(got);
        const std::size_t whole = filled / contacts::kRecordSize;
        forEachLiveName(block.data(), whole, visit);
        const std::size_t used = whole * contacts::kRecordSize;
        std::memmove(block.data(), block.data() + used, filled - used);
        filled -= used;
    }
    ::close(fd);
    if (got < 0) {
        throw std::runtime_error("cannot read " + path);
    }
}

std::array<char16_t, 256> decodeTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char text = static_cast<char>(byte);
        // Each byte is converted on its own and its first UTF-16 unit kept, giving a table indexed
        // by byte value.
        table[static_cast<std::size_t>(byte)] = contacts::fromCp1251(std::string_view(&text, 1)).front();
    }
    return table;
}

std::array<unsigned char, 256> lowerTable() {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char text = static_cast<char>(byte);
        table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(contacts::lower1251({&text, 1}).front());
    }
    return table;
}

} // namespace

std::unique_ptr<icu::Collator> makeRussianCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
    if (U_FAILURE(status) || !collator) {
        throw std::runtime_error(u_errorName(status));
    }
    // Tertiary strength compares base letters first, then accents, then case.
    collator->setStrength(icu::Collator::TERTIARY);
    return collator;
}

std::size_t sortedListFloor(const std::string& basePath, const icu::Collator& collator) {
    // A function-local static, built on the first call only.
    static const std::array<char16_t, 256> decode = decodeTable();
    // All keys in one arena, each found by its offset: no allocation per name.
    std::vector<uint8_t> arena;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys; // offset, length
    std::u16string text;
    forEachLiveNameInFile(basePath, [&](std::string_view name) {
        text.resize(name.size());
        std::transform(name.begin(), name.end(), text.begin(),
                       [](char byte) { return decode[static_cast<unsigned char>(byte)]; });
        // This constructor aliases text's buffer read-only instead of copying it; text is not
        // touched again until getSortKey has returned.
        const icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
        const std::size_t offset = arena.size();
        arena.resize(offset + 256);
        // getSortKey returns the full key length even when the buffer is too small, so a longer
        // key is written again into a buffer of exactly that size; the arena is then cut back to
        // the key's real length.
        int32_t length = collator.getSortKey(unicode, arena.data() + offset, 256);
        if (length > 256) {
            arena.resize(offset + static_cast<std::size_t>(length));
            length = collator.getSortKey(unicode, arena.data() + offset, length);
        }
        arena.resize(offset + static_cast<std::size_t>(length));
        // Offsets rather than pointers, because later resizes can move the arena.
        keys.emplace_back(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
    });
    std::sort(keys.begin(), keys.end(), [&arena](const auto& a, const auto& b) {
        // Sort keys end with a zero byte, so a comparison never runs past the shorter key.
        return std::strcmp(reinterpret_cast<const char*>(arena.data() + a.first),
                           reinterpret_cast<const char*>(arena.data() + b.first)) < 0;
    });
    return keys.size();
}

std::vector<std::string> liveNames(const std::string& basePath) {
    std::vector<std::string> names;
    forEachLiveNameInFile(basePath, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

long scanCaptions(const std::vector<std::string>& captions, const std::string& prefix) {
    static const std::array<unsigned char, 256> lower = lowerTable();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::string& caption = captions[i];
        if (caption.size() < prefix.size()) {
            continue;
        }
        std::size_t k = 0;
        // Only the caption is lowered; the prefix bytes are compared as given, so the prefix must
        // already be lower-case.
        while (k < prefix.size() &&
               lower[static_cast<unsigned char>(caption[k])] == static_cast<unsigned char>(prefix[k])) {
            ++k;
        }
        // An empty prefix matches the first caption; with no captions the result is -1.
        if (k == prefix.size()) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

} // namespace bench
