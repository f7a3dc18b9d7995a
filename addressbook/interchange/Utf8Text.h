#pragma once

#include "ByteCursor.h"

#include <QByteArray>

#include <string>
#include <string_view>

namespace interchange {

// Text stored in code page 1251 put into the cursor as UTF-8, byte for byte as decoding it to a string
// and encoding that would give, without the string: an export of a whole book converts every field of
// every contact. The cursor must have room for three bytes per byte of `cp1251`.
void putUtf8(ByteCursor& out, std::string_view cp1251);

// The same into `out`, in place of what it held.
void assignUtf8(std::string& out, std::string_view cp1251);

// `value` (not negative) with at least `width` digits, zeros in front: dates written without the
// locale's machinery, which a whole book's export would pay for at every contact.
void appendDigits(QByteArray& out, int value, int width);
void putDigits(ByteCursor& out, int value, int width);

// A stored address's lines are as the editor shows them when every CR LF, CR or LF is one line break and
// a break at the very end ends the last line rather than starting an empty one. This is the address
// without that last break; the writers put the others as they write.
std::string_view withoutLastBreak(std::string_view stored);

} // namespace interchange
