/*
 * Holds what a sheet cell stores, its value and style. A default style means the standard font
 * size, no bold, general horizontal and bottom vertical alignment, no wrapping and the general
 * number format.
 */
#pragma once

#include "CellAlignment.h"

#include <QString>

namespace reports {

inline constexpr double kStandardFontSize = 11.0;
inline constexpr double kStandardColumnWidth = 8.43;

struct CellStyle {
    bool bold = false;
    double fontSize = kStandardFontSize;
    HorizontalAlign horizontal = HorizontalAlign::General;
    VerticalAlign vertical = VerticalAlign::Bottom;
    bool wrapText = false;
    QString numberFormat; // empty: the general format
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    QString value;
    CellStyle style;
};

} // namespace reports
