#include "Floors.h"

#include "Cp1251.h"
#include "TZapis.h"
#include "TextRules.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {
namespace {

std::vector<char> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Visits the name bytes of every live slot of the file's content.
template <typename Visit>
void ForEachLiveName(const std::vector<char>& content, Visit visit) {
    const std::size_t book = content.size() / contacts::kZapisSize;
    for (std::size_t slot = 0; slot < book; ++slot) {
        const char* record = content.data() + slot * contacts::kZapisSize;
        if (record[contacts::kDeletedOffset] != 0) {
            continue;
        }
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]),
                                                         contacts::kFioCapacity);
        visit(std::string_view(record + 1, length));
    }
}

std::array<char16_t, 256> DecodeTable() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char text = static_cast<char>(byte);
        table[static_cast<std::size_t>(byte)] = contacts::FromCp1251(std::string_view(&text, 1)).front();
    }
    return table;
}

std::array<unsigned char, 256> LowerTable() {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char text = static_cast<char>(byte);
        table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(contacts::Lower1251({&text, 1}).front());
    }
    return table;
}

} // namespace

std::unique_ptr<icu::Collator> MakeRussianCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
    if (U_FAILURE(status) || !collator) {
        throw std::runtime_error(u_errorName(status));
    }
    collator->setStrength(icu::Collator::TERTIARY);
    return collator;
}

std::size_t SortedListFloor(const std::string& basePath, const icu::Collator& collator) {
    static const std::array<char16_t, 256> decode = DecodeTable();
    const std::vector<char> content = ReadWhole(basePath);
    std::vector<std::string> keys;
    keys.reserve(content.size() / contacts::kZapisSize);
    std::u16string text;
    std::vector<uint8_t> key(256);
    ForEachLiveName(content, [&](std::string_view name) {
        text.resize(name.size());
        std::transform(name.begin(), name.end(), text.begin(),
                       [](char byte) { return decode[static_cast<unsigned char>(byte)]; });
        const icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
        int32_t length = collator.getSortKey(unicode, key.data(), static_cast<int32_t>(key.size()));
        if (length > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(length));
            length = collator.getSortKey(unicode, key.data(), length);
        }
        keys.emplace_back(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(length));
    });
    std::sort(keys.begin(), keys.end());
    return keys.size();
}

std::vector<std::string> LiveNames(const std::string& basePath) {
    std::vector<std::string> names;
    ForEachLiveName(ReadWhole(basePath), [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

long ScanCaptions(const std::vector<std::string>& captions, const std::string& prefix) {
    static const std::array<unsigned char, 256> lower = LowerTable();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::string& caption = captions[i];
        if (caption.size() < prefix.size()) {
            continue;
        }
        std::size_t k = 0;
        while (k < prefix.size() && lower[static_cast<unsigned char>(caption[k])] == static_cast<unsigned char>(prefix[k])) {
            ++k;
        }
        if (k == prefix.size()) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

} // namespace bench
