#include "CellAddress.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace reports {
namespace {

// The longest column name (of any 32-bit number) and the longest 32-bit row number, sign included.
constexpr std::size_t kLettersChars = 8;
constexpr std::size_t kCellNameChars = kLettersChars + 12;
constexpr std::int32_t kMaxColumnLetters = 3;
constexpr std::int32_t kMaxRowDigits = 7;

bool inBounds(std::int32_t row, std::int32_t column) {
    return row >= 1 && row <= kMaxRow && column >= 1 && column <= kMaxColumn;
}

// Every report range passes through these, so they fill a plain buffer rather than joining strings;
// each returns the position after what it wrote.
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

// Reads the address one character at a time, as the pattern ^[A-Z]{1,3}[1-9][0-9]{0,6}(:...)?$ would on
// the upper-cased address: the same addresses pass, including one final line feed, which such a pattern
// lets through before its end. Latin small letters count as capitals, so plain ASCII needs no copy.
class AddressReader {
public:
    explicit AddressReader(QStringView text) : text_(text) {}

    std::optional<std::pair<std::int32_t, std::int32_t>> Cell() {
        const std::int32_t column = letters();
        const std::int32_t row = column == 0 ? 0 : digits();
        if (row == 0) {
            return std::nullopt;
        }
        return std::make_pair(row, column);
    }
    bool take(char16_t expected) {
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return at_ == text_.size() || (at_ + 1 == text_.size() && text_[at_] == u'\n'); }

private:
    // 1 for A or a up to 26 for Z or z; 0 for anything else.
    static std::int32_t letterNumber(QChar c) {
        if (c >= u'A' && c <= u'Z') {
            return c.unicode() - u'A' + 1;
        }
        return c >= u'a' && c <= u'z' ? c.unicode() - u'a' + 1 : 0;
    }
    // The column number, or 0 when there are no letters or too many.
    std::int32_t letters() {
        std::int32_t column = 0;
        std::int32_t count = 0;
        for (; at_ < text_.size() && letterNumber(text_[at_]) > 0; ++at_, ++count) {
            column = column * 26 + letterNumber(text_[at_]);
        }
        return count >= 1 && count <= kMaxColumnLetters ? column : 0;
    }
    // The row number, or 0 when it is missing, starts with zero or has too many digits.
    std::int32_t digits() {
        if (at_ >= text_.size() || text_[at_] == u'0') {
            return 0;
        }
        std::int32_t row = 0;
        std::int32_t count = 0;
        for (; at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9'; ++at_, ++count) {
            if (count < kMaxRowDigits) {
                row = row * 10 + (text_[at_].unicode() - u'0');
            }
        }
        return count >= 1 && count <= kMaxRowDigits ? row : 0;
    }

    QStringView text_;
    qsizetype at_ = 0;
};

// Under the full Unicode mapping a few other letters (the dotless ı, ligatures) become Latin capitals.
bool isAscii(const QString& address) {
    return std::all_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 0x80; });
}

std::optional<CellRect> readRange(QStringView address) {
    AddressReader reader(address);
    const auto first = reader.Cell();
    if (!first) {
        return std::nullopt;
    }
    auto second = first;
    if (reader.take(u':')) {
        second = reader.Cell();
    }
    if (!second || !reader.atEnd()) {
        return std::nullopt;
    }
    const auto [row1, column1] = *first;
    const auto [row2, column2] = *second;
    if (!inBounds(row1, column1) || !inBounds(row2, column2)) {
        return std::nullopt;
    }
    return CellRect{std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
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

std::optional<CellRect> parseRange(const QString& address) {
    return isAscii(address) ? readRange(address) : readRange(address.toUpper());
}

} // namespace reports
