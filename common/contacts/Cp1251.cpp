#include "Cp1251.h"

#include <array>
#include <string>

namespace contacts {
namespace {

// The code page's upper half, bytes 80 to BF; C0 to FF are А to я in order. Byte 98 is undefined in
// the code page; it reads as U+0098 and writes back as 98, so a record read and saved keeps its bytes.
// A table of our own rather than a converter: reading a name then touches no conversion library,
// which in the tracker was a megabyte of memory for 64 characters.
constexpr std::array<char16_t, 64> kUpperHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr unsigned char kFirstLetterByte = 0xC0;
constexpr char16_t kFirstLetter = 0x0410; // А
constexpr char16_t kLastLetter = 0x044F;  // я

char16_t decodeByte(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= kFirstLetterByte) {
        return static_cast<char16_t>(kFirstLetter + (byte - kFirstLetterByte));
    }
    return kUpperHalf[byte - 0x80];
}

// The character's byte in the code page, or -1 when the code page has none.
int byteOf(char16_t ch) {
    if (ch < 0x80) {
        return ch;
    }
    if (ch >= kFirstLetter && ch <= kLastLetter) {
        return kFirstLetterByte + (ch - kFirstLetter);
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == ch) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

} // namespace

Cp1251Error::Cp1251Error(std::size_t position)
    : std::runtime_error("character " + std::to_string(position) + " is not in code page 1251"), position_(position) {}

std::string toCp1251(std::u16string_view text) {
    // Written in place rather than pushed: an import encodes every field of every card.
    std::string out(text.size(), '\0');
    char* byte = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int code = byteOf(text[i]);
        if (code < 0) {
            throw Cp1251Error(i);
        }
        *byte++ = static_cast<char>(code);
    }
    return out;
}

std::optional<std::size_t> firstNonCp1251(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (byteOf(text[i]) < 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::u16string fromCp1251(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    fromCp1251(bytes, out.data());
    return out;
}

void fromCp1251(std::string_view bytes, char16_t* out) {
    for (const char byte : bytes) {
        *out++ = decodeByte(static_cast<unsigned char>(byte));
    }
}

} // namespace contacts
