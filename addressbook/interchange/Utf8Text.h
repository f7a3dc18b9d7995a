#pragma once

#include "ByteCursor.h"

#include <QByteArray>

#include <string>
#include <string_view>

namespace interchange {

// How a text is written besides its conversion: as it is; as a vCard value (a backslash before
// backslash, comma and semicolon, "\n" for each CR LF, CR or LF); inside the quotes of a CSV field
// (quotes doubled); or so in an address, whose CR LF, CR or LF each become one LF.
enum class TextEscape { None, VCard, CsvQuoted, CsvQuotedAddress };

// The room putUtf8 needs for `bytes` stored bytes: up to three bytes of UTF-8 for each, and sixteen
// more, since it stores sixteen bytes at a time and keeps only those that hold the text.
constexpr qsizetype utf8Room(std::size_t bytes) {
    return static_cast<qsizetype>(bytes) * 3 + 16;
}

// Text stored in code page 1251 put into the cursor as UTF-8, byte for byte as decoding it to a string,
// encoding that and escaping the result would give, without the string: an export of a whole book
// converts every field of every contact. The cursor must have utf8Room() for `cp1251`.
void putUtf8(ByteCursor& out, std::string_view cp1251, TextEscape escape = TextEscape::None);

// Text stored in code page 1251 put into the cursor as a CSV field in UTF-8, as putUtf8 puts it: quoted,
// its quotes doubled, when it holds a comma, a quote, a CR or an LF; in an address each CR LF, CR or LF
// one LF.
void putCsvField(ByteCursor& out, std::string_view cp1251, bool address);

// The same two by the table alone, whatever the processor has, for the tests to compare with them.
void putUtf8ByTable(ByteCursor& out, std::string_view cp1251, TextEscape escape = TextEscape::None);
void putCsvFieldByTable(ByteCursor& out, std::string_view cp1251, bool address);

// The unescaped text appended to `out`.
void appendUtf8(std::string& out, std::string_view cp1251);

// `value` (not negative) with at least `width` digits, zeros in front: dates written without the
// locale's machinery, which a whole book's export would pay for at every contact.
void appendDigits(QByteArray& out, int value, int width);
void putOtherDigits(ByteCursor& out, int value, int width);

// The two- and four-digit parts of every date of years 1000 to 9999 go straight in; any other through
// putOtherDigits.
inline void putDigits(ByteCursor& out, int value, int width) {
    if (width == 2 && value >= 0 && value < 100) {
        out.put(static_cast<char>('0' + value / 10));
        out.put(static_cast<char>('0' + value % 10));
    } else if (width == 4 && value >= 1000 && value < 10000) {
        const char four[4] = {static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
                              static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
        out.put(std::string_view(four, 4));
    } else {
        putOtherDigits(out, value, width);
    }
}

// A stored address's lines are as the editor shows them when every CR LF, CR or LF is one line break and
// a break at the very end ends the last line rather than starting an empty one. This is the address
// without that last break; the writers put the others as they write.
std::string_view withoutLastBreak(std::string_view stored);

} // namespace interchange
