#include "Utf8Text.h"

#include "Cp1251.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace interchange {
namespace {

static_assert(std::endian::native == std::endian::little, "a table entry is stored low byte first");

// Each code page 1251 byte as it is written, in one word: up to three bytes of output from the low end,
// their count in bits 24-25 and, in bit 31, whether CSV quotes a field holding the byte. A byte is
// written by storing the whole word and moving on by the count, with no branch on the byte.
using Table = std::array<std::uint32_t, 256>;

constexpr std::uint32_t kCountShift = 24;
constexpr std::uint32_t kCountMask = 3;
constexpr std::uint32_t kQuotedFlag = 1U << 31;

std::uint32_t entryOf(QByteArrayView bytes) {
    std::uint32_t entry = static_cast<std::uint32_t>(bytes.size()) << kCountShift;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return entry;
}

struct Utf8Tables {
    std::array<Table, 4> forms{}; // by TextEscape

    Utf8Tables() {
        for (int i = 0; i < 256; ++i) {
            const char byte = static_cast<char>(i);
            const std::u16string text = contacts::fromCp1251(std::string_view(&byte, 1));
            const std::uint32_t utf8 = entryOf(QString::fromStdU16String(text).toUtf8());
            for (Table& table : forms) {
                table[static_cast<std::size_t>(i)] = utf8;
            }
        }
        Table& vcard = forms[static_cast<std::size_t>(TextEscape::VCard)];
        vcard['\\'] = entryOf("\\\\");
        vcard[','] = entryOf("\\,");
        vcard[';'] = entryOf("\\;");
        vcard['\r'] = vcard['\n'] = entryOf("\\n");
        forms[static_cast<std::size_t>(TextEscape::CsvQuoted)]['"'] = entryOf("\"\"");
        Table& address = forms[static_cast<std::size_t>(TextEscape::CsvQuotedAddress)];
        address['"'] = entryOf("\"\"");
        address['\r'] = address['\n'] = entryOf("\n");
        for (Table& table : forms) {
            for (const char quoted : {',', '"', '\r', '\n'}) {
                table[static_cast<unsigned char>(quoted)] |= kQuotedFlag;
            }
        }
    }
};

const Utf8Tables& tables() {
    static const Utf8Tables built;
    return built;
}

#if defined(__SSE2__)
// Whether the 16 bytes at `at` are ASCII that every form writes as they stand and no CSV field is quoted for.
bool plainAscii16(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i marked = bytes; // a byte from 0x80 up has its high bit
    for (const char special : {'\\', ',', ';', '"', '\r', '\n'}) {
        marked = _mm_or_si128(marked, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(special)));
    }
    return _mm_movemask_epi8(marked) == 0;
}
#else
bool plainAscii16(const char*) {
    return false;
}
#endif

// Writes `cp1251` by the table from `next` on; gives where it ends, and in `flags` every entry's bits
// OR-ed. With `oneBreak`, an LF right after a CR is part of the CR's line break, written once. Sixteen
// bytes that need neither the table nor a flag (most of an e-mail address or a phone number) are copied.
template <bool OneBreak>
char* writeByTable(char* next, std::string_view cp1251, const Table& table, std::uint32_t& flags) {
    std::uint32_t seen = 0;
    const char* const text = cp1251.data();
    const std::size_t size = cp1251.size();
    std::size_t i = 0;
    while (i < size) {
        if (size - i >= 16 && plainAscii16(text + i)) {
            std::memcpy(next, text + i, 16);
            next += 16;
            i += 16;
            continue;
        }
        const std::size_t stop = size - i >= 16 ? i + 16 : size;
        for (; i < stop; ++i) {
            const auto code = static_cast<unsigned char>(text[i]);
            const std::uint32_t entry = table[code];
            std::memcpy(next, &entry, sizeof entry); // the unused bytes are written over by the next step
            next += (entry >> kCountShift) & kCountMask;
            seen |= entry;
            if constexpr (OneBreak) {
                if (code == '\r' && i + 1 < size && text[i + 1] == '\n') {
                    ++i;
                }
            }
        }
    }
    flags = seen;
    return next;
}

char* writeText(char* next, std::string_view cp1251, TextEscape escape, std::uint32_t& flags) {
    const Table& table = tables().forms[static_cast<std::size_t>(escape)];
    if (escape == TextEscape::VCard || escape == TextEscape::CsvQuotedAddress) {
        return writeByTable<true>(next, cp1251, table, flags);
    }
    return writeByTable<false>(next, cp1251, table, flags);
}

} // namespace

bool putUtf8(ByteCursor& out, std::string_view cp1251, TextEscape escape) {
    char* const start = out.raw(utf8Room(cp1251.size()));
    std::uint32_t flags = 0;
    out.advance(writeText(start, cp1251, escape, flags) - start);
    return (flags & kQuotedFlag) != 0;
}

void appendUtf8(std::string& out, std::string_view cp1251) {
    const std::size_t from = out.size();
    out.resize(from + static_cast<std::size_t>(utf8Room(cp1251.size())));
    std::uint32_t flags = 0;
    out.resize(static_cast<std::size_t>(writeText(out.data() + from, cp1251, TextEscape::None, flags) - out.data()));
}

std::string_view withoutLastBreak(std::string_view stored) {
    if (stored.ends_with("\r\n")) {
        stored.remove_suffix(2);
    } else if (stored.ends_with('\r') || stored.ends_with('\n')) {
        stored.remove_suffix(1);
    }
    return stored;
}

namespace {

// The digits of `value` (not negative), at least `width` of them, into `digits`; gives their count.
int digitsOf(int value, int width, char (&digits)[12]) {
    char reversed[12];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 11);
    while (count < width && count < 11) {
        reversed[count++] = '0';
    }
    for (int i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    return count;
}

} // namespace

void appendDigits(QByteArray& out, int value, int width) {
    char digits[12];
    out.append(digits, digitsOf(value, width, digits));
}

void putDigits(ByteCursor& out, int value, int width) {
    if (value >= 0 && value < 10000 && width <= 4) { // every part of every date, without the loop
        const char four[4] = {static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
                              static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
        const int count = std::max(width, value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1);
        out.put(std::string_view(four + 4 - count, static_cast<std::size_t>(count)));
        return;
    }
    char digits[12];
    out.put(std::string_view(digits, static_cast<std::size_t>(digitsOf(value, width, digits))));
}

} // namespace interchange
