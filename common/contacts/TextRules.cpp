/*
 * Byte rules for code-page-1251 text: trimming, lower-casing, the name form used for comparison,
 * the stored address's line format and a title taken from a program path. All trimming and
 * lowering goes through withoutBlankEnds and lowerByte, so the public functions agree on which
 * bytes are blank and how each byte lowers.
 */
#include "TextRules.h"

#include "ContactRecord.h"

#include <cstdint>

namespace contacts {
namespace {

// Bytes 0x41–0x5A and 0xC0–0xDF move up by 0x20, so 0x41 gives 0x61; each listed single byte maps
// to its paired value, and any other byte is returned as given.
unsigned char lowerByte(unsigned char c) {
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDF)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
    case 0x80:
        return 0x90;
    case 0x81:
        return 0x83;
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8D:
        return 0x9D;
    case 0x8E:
        return 0x9E;
    case 0x8F:
        return 0x9F;
    case 0xA1:
        return 0xA2;
    case 0xA3:
        return 0xBC;
    case 0xA5:
        return 0xB4;
    case 0xA8:
        return 0xB8;
    case 0xAA:
        return 0xBA;
    case 0xAF:
        return 0xBF;
    case 0xB2:
        return 0xB3;
    case 0xBD:
        return 0xBE;
    default:
        return c;
    }
}

// The cast keeps bytes at 0x80 and above out, since as a signed char they would be negative and
// count as blank.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The text without the blanks and control characters at its ends.
std::string_view withoutBlankEnds(std::string_view text) {
    // An all-blank text leaves first equal to last and gives an empty view.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

} // namespace

bool isIgnoredInName(char c) {
    return c == '.' || c == '-' || c == '_' || c == ' ' || c == '/' || c == ',';
}

std::string trim1251(std::string_view text) {
    return std::string(withoutBlankEnds(text));
}

std::string lower1251(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    }
    return out;
}

void appendTrimLower1251(std::string_view text, std::string& out) {
    for (const char c : withoutBlankEnds(text)) {
        out.push_back(static_cast<char>(lowerByte(static_cast<unsigned char>(c))));
    }
}

std::string normalizeFIO(std::string_view text) {
    // One pass: lowering never makes or unmakes a character the comparison ignores.
    const std::string_view trimmed = withoutBlankEnds(text);
    // Sized for the whole trimmed text and cut back to kept afterwards, since dropped characters
    // only shorten it: " Ab-c. " gives "abc".
    std::string out(trimmed.size(), '\0');
    std::size_t kept = 0;
    for (const char c : trimmed) {
        if (!isIgnoredInName(c)) {
            out[kept++] = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
        }
    }
    out.resize(kept);
    return out;
}

std::string addressFromLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
        // The trim then removes the final CR LF: {"a", "b"} gives "a\r\nb".
        joined += "\r\n";
    }
    std::string trimmed = trim1251(joined);
    // The cut comes after the trim, so it can fall inside a line.
    if (trimmed.size() > kAdrCapacity) {
        trimmed.resize(kAdrCapacity);
    }
    return trimmed;
}

std::vector<std::string> addressLines(std::string_view address) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < address.size() && address[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        current.push_back(c);
    }
    // A final line break adds no empty line, while an empty line between two breaks is kept:
    // "a\r\n\r\nb" gives {"a", "", "b"}.
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

std::string applicationTitle(std::string_view programFileName) {
    const std::size_t slash = programFileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? programFileName : programFileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    std::string title(name);
    // Starting at 1 leaves the first character as it is, and only ASCII A–Z are lowered:
    // "MyApp.bin" gives "Myapp".
    for (std::size_t i = 1; i < title.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        if (c >= 'A' && c <= 'Z') {
            title[i] = static_cast<char>(c + 0x20);
        }
    }
    return title;
}

} // namespace contacts
