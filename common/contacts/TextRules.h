#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace contacts {

// All texts here are code-page-1251 bytes.

// Removes every byte up to and including the space (20) from both ends.
std::string trim1251(std::string_view text);

// Capital letters of code page 1251 to their small letters; every other byte stays.
std::string lower1251(std::string_view text);

// Trim1251 and then Lower1251 of `text`, appended to `out`.
void appendTrimLower1251(std::string_view text, std::string& out);

// The characters two names may differ by and still be the same name: ".", "-", "_", " ", "/" and ",".
bool isIgnoredInName(char c);

// Trim, lower-case, then remove every character isIgnoredInName.
std::string normalizeFIO(std::string_view text);

// The address as stored: each line followed by CR LF, the whole trimmed, cut to 255 bytes.
std::string addressFromLines(const std::vector<std::string>& lines);

// The stored address split into lines at CR LF; a lone CR or LF also ends a line.
std::vector<std::string> addressLines(std::string_view address);

// The program file's name without its extension, every letter after the first lower-cased.
std::string applicationTitle(std::string_view programFileName);

} // namespace contacts
