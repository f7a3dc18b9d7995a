#pragma once

#include <QString>

#include <cstdint>

namespace reports {

// A1 notation: the column letters (1 is A, 27 is AA) followed by the row number.
QString columnLetters(std::int32_t column);
QString cellName(std::int32_t column, std::int32_t row);
// Two cells joined by a colon, such as A7:A9.
QString rangeName(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow);

inline constexpr std::int32_t kMaxRow = 1048576;
inline constexpr std::int32_t kMaxColumn = 16384;

} // namespace reports
