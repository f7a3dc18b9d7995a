#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

namespace interchange {

// Text stored in code page 1251 appended as UTF-8, byte for byte as decoding it to a string and encoding
// that would give, without the string: an export of a whole book converts every field of every contact.
void appendUtf8(QByteArray& out, std::string_view cp1251);

// `value` (not negative) with at least `width` digits, zeros in front: dates written without the
// locale's machinery, which a whole book's export would pay for at every contact.
void appendDigits(QByteArray& out, int value, int width);

// A stored address's lines as the editor shows them, joined by LF: every CR LF, CR or LF one line break,
// and a break at the very end ending the last line rather than starting an empty one.
std::string addressText(std::string_view stored);

} // namespace interchange
