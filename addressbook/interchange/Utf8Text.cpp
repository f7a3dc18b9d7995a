#include "Utf8Text.h"

#include "Cp1251.h"

#include <QString>

#include <array>
#include <cstring>

namespace interchange {
namespace {

struct Utf8Table {
    std::array<QByteArray, 256> bytes;

    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            const char byte = static_cast<char>(i);
            const std::u16string text = contacts::fromCp1251(std::string_view(&byte, 1));
            bytes[static_cast<std::size_t>(i)] = QString::fromStdU16String(text).toUtf8();
        }
    }
};

const Utf8Table& table() {
    static const Utf8Table built;
    return built;
}

} // namespace

void appendUtf8(QByteArray& out, std::string_view cp1251) {
    const Utf8Table& utf8 = table();
    // Written through a pointer into room made at once: a code page 1251 byte is at most 3 bytes of UTF-8.
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(cp1251.size()) * 3);
    char* next = out.data() + start;
    for (const char byte : cp1251) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            *next++ = byte;
        } else {
            const QByteArray& encoded = utf8.bytes[code];
            std::memcpy(next, encoded.constData(), static_cast<std::size_t>(encoded.size()));
            next += encoded.size();
        }
    }
    out.truncate(next - out.constData());
}

// The address lines as the editor shows them, joined by LF: every CR LF, CR or LF one line break, and a
// break at the very end ending the last line rather than starting an empty one.
std::string addressText(std::string_view stored) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
            ++i;
        }
        text += c == '\r' ? '\n' : c;
    }
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

void appendDigits(QByteArray& out, int value, int width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 11);
    while (count < width) {
        digits[count++] = '0';
    }
    while (count > 0) {
        out += digits[--count];
    }
}

} // namespace interchange
