#include "Cp1251.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace contacts {
namespace {

constexpr char16_t kUndefinedChar = 0x0098;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open("windows-1251", &status));
    // The name opens with an "ambiguous alias" warning, which is no failure.
    if (U_FAILURE(status) || !converter) {
        throw std::runtime_error("code page 1251 converter unavailable");
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return converter;
}


char16_t DecodeOne(UConverter* converter, unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte == 0x98) {
        return kUndefinedChar;
    }
    ucnv_reset(converter);
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[4];
    const char source = static_cast<char>(byte);
    const int32_t length = ucnv_toUChars(converter, buffer, 4, &source, 1, &status);
    if (U_FAILURE(status) || length != 1) {
        return 0xFFFD;
    }
    return buffer[0];
}

// Both directions come from ICU's table once; encoding is its exact inverse, so no fallback
// mapping can turn a character into a look-alike.
struct CodeTable {
    char16_t chars[256];
    std::unordered_map<char16_t, char> bytes;
    CodeTable() {
        const ConverterPtr converter = OpenConverter();
        for (int byte = 0; byte < 256; ++byte) {
            chars[byte] = DecodeOne(converter.get(), static_cast<unsigned char>(byte));
            if (byte >= 0x80 && chars[byte] != 0xFFFD) {
                bytes.emplace(chars[byte], static_cast<char>(byte));
            }
        }
    }
};

const CodeTable& Table() {
    static const CodeTable table;
    return table;
}

bool EncodeOne(char16_t ch, std::string& out) {
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
        return true;
    }
    const auto& bytes = Table().bytes;
    const auto found = bytes.find(ch);
    if (found == bytes.end()) {
        return false;
    }
    out.push_back(found->second);
    return true;
}

} // namespace

Cp1251Error::Cp1251Error(std::size_t position)
    : std::runtime_error("character " + std::to_string(position) + " is not in code page 1251"), position_(position) {}

std::string ToCp1251(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!EncodeOne(text[i], out)) {
            throw Cp1251Error(i);
        }
    }
    return out;
}

std::optional<std::size_t> FirstNonCp1251(std::u16string_view text) {
    std::string scratch;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!EncodeOne(text[i], scratch)) {
            return i;
        }
    }
    return std::nullopt;
}

std::u16string FromCp1251(std::string_view bytes) {
    const CodeTable& table = Table();
    std::u16string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        out.push_back(table.chars[static_cast<unsigned char>(byte)]);
    }
    return out;
}

void FromCp1251(std::string_view bytes, char16_t* out) {
    const CodeTable& table = Table();
    for (const char byte : bytes) {
        *out++ = table.chars[static_cast<unsigned char>(byte)];
    }
}

} // namespace contacts
