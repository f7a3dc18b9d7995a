#include "Utf8Text.h"

#include "Cp1251.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>

namespace interchange {
namespace {

// Each code page 1251 byte as UTF-8: at most three bytes and their count.
struct Utf8Table {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<std::uint8_t, 256> lengths{};

    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            const char byte = static_cast<char>(i);
            const std::u16string text = contacts::fromCp1251(std::string_view(&byte, 1));
            const QByteArray encoded = QString::fromStdU16String(text).toUtf8();
            const auto at = static_cast<std::size_t>(i);
            lengths[at] = static_cast<std::uint8_t>(encoded.size());
            std::memcpy(bytes[at].data(), encoded.constData(), static_cast<std::size_t>(encoded.size()));
        }
    }
};

const Utf8Table& table() {
    static const Utf8Table built;
    return built;
}

// Writes the UTF-8 of `cp1251` from `next` on and gives where it ends.
char* writeUtf8(char* next, std::string_view cp1251) {
    const Utf8Table& utf8 = table();
    for (const char byte : cp1251) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            *next++ = byte;
        } else {
            std::memcpy(next, utf8.bytes[code].data(), 3); // the table's three bytes; only `lengths` count
            next += utf8.lengths[code];
        }
    }
    return next;
}

} // namespace

void putUtf8(ByteCursor& out, std::string_view cp1251) {
    const auto room = static_cast<qsizetype>(cp1251.size()) * 3;
    char* const start = out.raw(room);
    out.advance(writeUtf8(start, cp1251) - start);
}

void assignUtf8(std::string& out, std::string_view cp1251) {
    out.resize(cp1251.size() * 3);
    out.resize(static_cast<std::size_t>(writeUtf8(out.data(), cp1251) - out.data()));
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
    char digits[12];
    out.put(std::string_view(digits, static_cast<std::size_t>(digitsOf(value, width, digits))));
}

} // namespace interchange
