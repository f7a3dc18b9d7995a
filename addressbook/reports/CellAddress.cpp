#include "CellAddress.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace reports {
namespace {

// The longest column name (of any 32-bit number) and the longest 32-bit row number, sign included.
constexpr std::size_t kLettersChars = 8;
constexpr std::size_t kCellNameChars = kLettersChars + 12;

// Names are made for every recorded call and refusal, so these fill a plain buffer rather than joining
// strings; each returns the position after what it wrote.
char* appendLetters(char* out, std::int32_t column) {
    std::array<char, kLettersChars> letters{};
    std::size_t count = 0;
    for (std::int32_t rest = column; rest > 0; rest = (rest - 1) / 26) {
        letters[count++] = static_cast<char>('A' + (rest - 1) % 26);
    }
    return std::reverse_copy(letters.begin(), letters.begin() + static_cast<std::ptrdiff_t>(count), out);
}

char* appendCellName(char* out, std::int32_t column, std::int32_t row) {
    out = appendLetters(out, column);
    return std::to_chars(out, out + (kCellNameChars - kLettersChars), row).ptr;
}

} // namespace

QString columnLetters(std::int32_t column) {
    std::array<char, kLettersChars> name{};
    const char* end = appendLetters(name.data(), column);
    return QString::fromLatin1(name.data(), end - name.data());
}

QString cellName(std::int32_t column, std::int32_t row) {
    std::array<char, kCellNameChars> name{};
    const char* end = appendCellName(name.data(), column, row);
    return QString::fromLatin1(name.data(), end - name.data());
}

QString rangeName(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow) {
    std::array<char, 2 * kCellNameChars + 1> name{};
    char* end = appendCellName(name.data(), firstColumn, firstRow);
    *end++ = ':';
    end = appendCellName(end, lastColumn, lastRow);
    return QString::fromLatin1(name.data(), end - name.data());
}

} // namespace reports
