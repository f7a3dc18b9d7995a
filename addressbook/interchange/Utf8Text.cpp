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
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace interchange {
namespace {

static_assert(std::endian::native == std::endian::little, "a table entry is stored low byte first");

// Each code page 1251 byte as it is written, in one word: up to three bytes of output from the low end
// and their count in bits 24-25. A byte is written by storing the whole word and moving on by the
// count, with no branch on the byte.
using Table = std::array<std::uint32_t, 256>;

constexpr std::uint32_t kCountShift = 24;
constexpr std::uint32_t kCountMask = 3;

std::uint32_t entryOf(QByteArrayView bytes) {
    std::uint32_t entry = static_cast<std::uint32_t>(bytes.size()) << kCountShift;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return entry;
}

#if defined(__x86_64__)
// For each set of ASCII bytes among eight, the order that takes both bytes of each letter's pair and
// only the second of each ASCII byte's (the byte itself), the rest of the sixteen zero; and how many
// bytes that order takes.
struct PairShuffles {
    std::array<std::array<std::uint8_t, 16>, 256> byAsciiSet{};
    std::array<std::uint8_t, 256> width{};

    PairShuffles() {
        for (unsigned ascii = 0; ascii < 256; ++ascii) {
            std::array<std::uint8_t, 16>& order = byAsciiSet[ascii];
            order.fill(0x80);
            unsigned taken = 0;
            for (unsigned byte = 0; byte < 8; ++byte) {
                if ((ascii & (1U << byte)) == 0) {
                    order[taken++] = static_cast<std::uint8_t>(2 * byte);
                }
                order[taken++] = static_cast<std::uint8_t>(2 * byte + 1);
            }
            width[ascii] = static_cast<std::uint8_t>(taken);
        }
    }
};
#endif

struct Utf8Tables;

// Writes text in one form from `next` on and gives where it ends.
using FormWriter = char* (*)(char* next, std::string_view cp1251, const Utf8Tables& all);
using FormWriters = std::array<FormWriter, 4>; // by TextEscape

struct Utf8Tables {
    std::array<Table, 4> forms{}; // by TextEscape
#if defined(__x86_64__)
    PairShuffles shuffles;
#endif
    FormWriters byTable{};
    // Letters eight at a time where the processor can (SSSE3), else byTable.
    FormWriters fastest{};

    Utf8Tables();
};

// Every byte's UTF-8 in each form.
void fillForms(std::array<Table, 4>& forms) {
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

// Whether the form writes a CR LF as one line break.
template <TextEscape Escape>
constexpr bool kOneBreak = Escape == TextEscape::VCard || Escape == TextEscape::CsvQuotedAddress;

// Writes the stored bytes from `i` up to `stop` by the table; gives where it stopped, past `stop` when the
// last byte was a CR whose LF it took with it. With `OneBreak`, an LF right after a CR is part of the CR's
// line break, written once.
template <bool OneBreak>
[[gnu::always_inline]] inline std::size_t putByTable(char*& next, std::string_view cp1251, std::size_t i,
                                                     std::size_t stop, const Table& table) {
    const char* const text = cp1251.data();
    for (; i < stop; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const std::uint32_t entry = table[code];
        std::memcpy(next, &entry, sizeof entry); // the unused bytes are written over by the next step
        next += (entry >> kCountShift) & kCountMask;
        if constexpr (OneBreak) {
            if (code == '\r' && i + 1 < cp1251.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
    }
    return i;
}

// Writes `cp1251` by the table from `next` on; gives where it ends. Sixteen bytes that need no table (most
// of an e-mail address or a phone number) are copied.
template <bool OneBreak> char* writeByTable(char* next, std::string_view cp1251, const Table& table) {
    std::size_t i = 0;
    while (i < cp1251.size()) {
        if (cp1251.size() - i >= 16 && plainAscii16(cp1251.data() + i)) {
            std::memcpy(next, cp1251.data() + i, 16);
            next += 16;
            i += 16;
            continue;
        }
        i = putByTable<OneBreak>(next, cp1251, i, std::min(cp1251.size(), i + 16), table);
    }
    return next;
}

[[gnu::always_inline]] inline bool quotedByCsv(char byte) {
    return byte == ',' || byte == '"' || byte == '\r' || byte == '\n';
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline bool anyQuotedByCsv16(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_setzero_si128();
    for (const char one : {',', '"', '\r', '\n'}) {
        found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(one)));
    }
    return _mm_movemask_epi8(found) != 0;
}
#endif

// Whether a CSV field holding `cp1251` is quoted: it holds a comma, a quote, a CR or an LF. These are the
// same bytes in code page 1251 and in UTF-8, where no other character's bytes take their values. Sixteen
// bytes at a time, the last sixteen of a text of sixteen or more taken again where they end.
[[gnu::always_inline]] inline bool csvQuotes(std::string_view cp1251) {
#if defined(__SSE2__)
    if (cp1251.size() >= 16) {
        for (std::size_t at = 0; at + 16 <= cp1251.size(); at += 16) {
            if (anyQuotedByCsv16(cp1251.data() + at)) {
                return true;
            }
        }
        return anyQuotedByCsv16(cp1251.data() + cp1251.size() - 16);
    }
#endif
    return std::any_of(cp1251.begin(), cp1251.end(), quotedByCsv);
}

#if defined(__x86_64__)
// The ASCII bytes a form writes otherwise than as they stand.
template <TextEscape Escape> constexpr std::string_view kChangedAscii = "";
template <> constexpr std::string_view kChangedAscii<TextEscape::VCard> = "\\,;\r\n";
template <> constexpr std::string_view kChangedAscii<TextEscape::CsvQuoted> = "\"";
template <> constexpr std::string_view kChangedAscii<TextEscape::CsvQuotedAddress> = "\"\r\n";

[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i anyOf(__m128i bytes, std::string_view these) {
    __m128i found = _mm_setzero_si128();
    for (const char one : these) {
        found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(one)));
    }
    return found;
}

// Eight stored bytes (the low half of `bytes`) written at once when each is ASCII the form writes as it
// stands or one of the letters А to я (0xC0 to 0xFF, U+0410 to U+044F): most of a Russian name or
// address. A letter's UTF-8 is 0xD0 (0xD1 from р on), then 0x80 | ((byte + 0x10) & 0x3F). Each byte's
// pair is made side by side and the lead of every ASCII byte's pair dropped. Stores 16 bytes at `out`
// and gives how many of them hold the text, or 0, with nothing stored, when another byte is among the eight.
template <TextEscape Escape>
[[gnu::target("ssse3"), gnu::always_inline]] inline unsigned putLetters8(char* out, __m128i bytes,
                                                                         const PairShuffles& shuffles) {
    const __m128i ascii = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(-1));
    const __m128i letter = _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0)));
    const __m128i fit = _mm_or_si128(_mm_andnot_si128(anyOf(bytes, kChangedAscii<Escape>), ascii),
                                     _mm_andnot_si128(letter, _mm_cmplt_epi8(bytes, _mm_setzero_si128())));
    if ((_mm_movemask_epi8(fit) & 0xFF) != 0xFF) {
        return 0;
    }
    const __m128i lead = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(0xD0)),
                                      _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEF))));
    const __m128i letterTrail =
        _mm_or_si128(_mm_and_si128(_mm_add_epi8(bytes, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x3F)),
                     _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i trail = _mm_or_si128(_mm_and_si128(ascii, bytes), _mm_andnot_si128(ascii, letterTrail));
    const unsigned asciiSet = static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFF;
    const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles.byAsciiSet[asciiSet].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_unpacklo_epi8(lead, trail), order));
    return shuffles.width[asciiSet];
}

// The last one to seven bytes of a text of eight or more by putLetters8: the eight bytes that end the
// text moved down past those already written, zeros coming in behind them, each written as one byte
// after the text's and written over by whatever comes next.
template <TextEscape Escape>
[[gnu::target("ssse3"), gnu::always_inline]] inline bool putLastLetters(char*& next, const char* end, std::size_t left,
                                                                        const PairShuffles& shuffles) {
    const __m128i ending = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8));
    const __m128i last = _mm_srl_epi64(ending, _mm_cvtsi32_si128(static_cast<int>(8 * (8 - left))));
    const unsigned width = putLetters8<Escape>(next, last, shuffles);
    if (width == 0) {
        return false;
    }
    next += width - (8 - left);
    return true;
}

// writeByTable with runs of letters written eight at a time; the other bytes eight at most by the table.
template <TextEscape Escape>
[[gnu::target("ssse3")]] char* writeFormWithLetters(char* next, std::string_view cp1251, const Utf8Tables& all) {
    const Table& table = all.forms[static_cast<std::size_t>(Escape)];
    const PairShuffles& shuffles = all.shuffles;
    std::size_t i = 0;
    while (i < cp1251.size()) {
        const char* const at = cp1251.data() + i;
        const std::size_t left = cp1251.size() - i;
        if (left >= 16 && plainAscii16(at)) {
            std::memcpy(next, at, 16);
            next += 16;
            i += 16;
            continue;
        }
        if (left >= 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            if (const unsigned width = putLetters8<Escape>(next, bytes, shuffles)) {
                next += width;
                i += 8;
                continue;
            }
        } else if (cp1251.size() >= 8 && putLastLetters<Escape>(next, cp1251.data() + cp1251.size(), left, shuffles)) {
            break;
        }
        i = putByTable<kOneBreak<Escape>>(next, cp1251, i, std::min(cp1251.size(), i + 8), table);
    }
    return next;
}
#endif

template <TextEscape Escape> char* writeFormByTable(char* next, std::string_view cp1251, const Utf8Tables& all) {
    return writeByTable<kOneBreak<Escape>>(next, cp1251, all.forms[static_cast<std::size_t>(Escape)]);
}

Utf8Tables::Utf8Tables() {
    fillForms(forms);
    byTable = {&writeFormByTable<TextEscape::None>, &writeFormByTable<TextEscape::VCard>,
               &writeFormByTable<TextEscape::CsvQuoted>, &writeFormByTable<TextEscape::CsvQuotedAddress>};
    fastest = byTable;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3")) {
        fastest = {&writeFormWithLetters<TextEscape::None>, &writeFormWithLetters<TextEscape::VCard>,
                   &writeFormWithLetters<TextEscape::CsvQuoted>, &writeFormWithLetters<TextEscape::CsvQuotedAddress>};
    }
#endif
}

const Utf8Tables& tables() {
    static const Utf8Tables built;
    return built;
}

FormWriter writerOf(const FormWriters& way, TextEscape escape) {
    return way[static_cast<std::size_t>(escape)];
}

// A CSV field: unquoted when it may be, else quoted with its quotes doubled (and in the address each line
// break one LF).
char* writeCsvField(char* next, std::string_view cp1251, bool address, const Utf8Tables& all, const FormWriters& way) {
    if (!csvQuotes(cp1251)) {
        return writerOf(way, TextEscape::None)(next, cp1251, all);
    }
    *next++ = '"';
    next = writerOf(way, address ? TextEscape::CsvQuotedAddress : TextEscape::CsvQuoted)(next, cp1251, all);
    *next++ = '"';
    return next;
}

void putCsvFieldBy(ByteCursor& out, std::string_view cp1251, bool address, bool byTableOnly) {
    char* const start = out.raw(utf8Room(cp1251.size()) + 2);
    const Utf8Tables& all = tables();
    out.advance(writeCsvField(start, cp1251, address, all, byTableOnly ? all.byTable : all.fastest) - start);
}

void putUtf8By(ByteCursor& out, std::string_view cp1251, TextEscape escape, bool byTableOnly) {
    char* const start = out.raw(utf8Room(cp1251.size()));
    const Utf8Tables& all = tables();
    out.advance(writerOf(byTableOnly ? all.byTable : all.fastest, escape)(start, cp1251, all) - start);
}

} // namespace

void putCsvField(ByteCursor& out, std::string_view cp1251, bool address) {
    putCsvFieldBy(out, cp1251, address, false);
}

void putCsvFieldByTable(ByteCursor& out, std::string_view cp1251, bool address) {
    putCsvFieldBy(out, cp1251, address, true);
}

void putUtf8(ByteCursor& out, std::string_view cp1251, TextEscape escape) {
    putUtf8By(out, cp1251, escape, false);
}

void putUtf8ByTable(ByteCursor& out, std::string_view cp1251, TextEscape escape) {
    putUtf8By(out, cp1251, escape, true);
}

void appendUtf8(std::string& out, std::string_view cp1251) {
    const std::size_t from = out.size();
    out.resize(from + static_cast<std::size_t>(utf8Room(cp1251.size())));
    const Utf8Tables& all = tables();
    char* const end = writerOf(all.fastest, TextEscape::None)(out.data() + from, cp1251, all);
    out.resize(static_cast<std::size_t>(end - out.data()));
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

void putOtherDigits(ByteCursor& out, int value, int width) {
    char digits[12];
    out.put(std::string_view(digits, static_cast<std::size_t>(digitsOf(value, width, digits))));
}

} // namespace interchange
