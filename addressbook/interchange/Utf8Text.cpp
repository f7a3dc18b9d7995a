#include "Utf8Text.h"

#include "Cp1251.h"

#include <QString>

#include <array>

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
    std::size_t plainFrom = 0; // ASCII goes over as it is, a run at a time
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const auto code = static_cast<unsigned char>(cp1251[i]);
        if (code >= 0x80) {
            out.append(cp1251.data() + plainFrom, static_cast<qsizetype>(i - plainFrom));
            out += utf8.bytes[code];
            plainFrom = i + 1;
        }
    }
    out.append(cp1251.data() + plainFrom, static_cast<qsizetype>(cp1251.size() - plainFrom));
}

} // namespace interchange
