#pragma once

#include "SheetModel.h"

#include <cstdint>
#include <map>

namespace reports {

inline constexpr double kStandardRowHeight = 15.0;

// The height every row with content needs, in points: the spreadsheet fits rows to their text when it
// loads a workbook, but a written file has to carry the heights itself. Rows given a height keep it;
// wrapped text and line breaks are estimated from the column widths and font sizes.
std::map<std::int32_t, double> fitRowHeights(const SheetModel& sheet);

// The cell's text as the file stores it: line breaks become the single line feed spreadsheets show.
QString cellText(const QString& value);

} // namespace reports
