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

// The most bytes putUtf8 writes for `bytes` stored bytes, and the room it needs for them: each byte
// is written whole with the bytes of one step more than it keeps.
constexpr qsizetype utf8Room(std::size_t bytes) {
    return static_cast<qsizetype>(bytes) * 3 + 1;
}

// Text stored in code page 1251 put into the cursor as UTF-8, byte for byte as decoding it to a string,
// encoding that and escaping the result would give, without the string: an export of a whole book
// converts every field of every contact. The cursor must have utf8Room() for `cp1251`. Gives whether
// the text holds a character for which a CSV field is quoted (comma, quote, CR or LF).
bool putUtf8(ByteCursor& out, std::string_view cp1251, TextEscape escape = TextEscape::None);

// The unescaped text appended to `out`.
void appendUtf8(std::string& out, std::string_view cp1251);

// `value` (not negative) with at least `width` digits, zeros in front: dates written without the
// locale's machinery, which a whole book's export would pay for at every contact.
void appendDigits(QByteArray& out, int value, int width);
void putDigits(ByteCursor& out, int value, int width);

// A stored address's lines are as the editor shows them when every CR LF, CR or LF is one line break and
// a break at the very end ends the last line rather than starting an empty one. This is the address
// without that last break; the writers put the others as they write.
std::string_view withoutLastBreak(std::string_view stored);

} // namespace interchange
