#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace contacts {

// A character that code page 1251 cannot hold; position counts UTF-16 code units of the input.
class Cp1251Error : public std::runtime_error {
public:
    explicit Cp1251Error(std::size_t position);
    std::size_t position() const { return position_; }

private:
    std::size_t position_;
};

// Unicode to 1251 bytes. Never substitutes: the first character the code page lacks raises Cp1251Error.
std::string toCp1251(std::u16string_view text);

// The position of the first character that 1251 cannot hold, if any.
std::optional<std::size_t> firstNonCp1251(std::u16string_view text);

// 1251 bytes to Unicode. Every byte maps; the one byte the code page leaves undefined (98) becomes
// U+0098 and goes back to 98, so a record read and saved again keeps its bytes.
std::u16string fromCp1251(std::string_view bytes);

// The same decoding into storage the caller provides: exactly bytes.size() characters are written to
// `out`, so a caller that owns its own string type needs no intermediate copy.
void fromCp1251(std::string_view bytes, char16_t* out);

} // namespace contacts
