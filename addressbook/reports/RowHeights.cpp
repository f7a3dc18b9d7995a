#include "RowHeights.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace reports {
namespace {

// Calibri 11 needs a 15-point row; other sizes in proportion.
double LineHeight(double fontSize) {
    return fontSize * kStandardRowHeight / kStandardFontSize;
}

double ColumnWidth(const SheetModel& sheet, std::int32_t column) {
    const auto width = sheet.columnWidths.find(column);
    return width == sheet.columnWidths.end() ? kStandardColumnWidth : width->second;
}

using Position = std::pair<std::int32_t, std::int32_t>;

// Which merged range starts at a cell, and which cells a merged range hides.
struct MergeIndex {
    explicit MergeIndex(const SheetModel& sheet) {
        for (const CellRect& merged : sheet.merges) {
            byTopLeft.emplace(Position{merged.firstRow, merged.firstColumn}, merged);
            for (std::int32_t row = merged.firstRow; row <= merged.lastRow; ++row) {
                for (std::int32_t column = merged.firstColumn; column <= merged.lastColumn; ++column) {
                    hidden.insert({row, column});
                }
            }
            hidden.erase({merged.firstRow, merged.firstColumn});
        }
    }
    // The cell's own rectangle: its merged range, or the cell alone.
    CellRect AreaOf(std::int32_t row, std::int32_t column) const {
        const auto merged = byTopLeft.find({row, column});
        return merged == byTopLeft.end() ? CellRect{row, column, row, column} : merged->second;
    }

    std::map<Position, CellRect> byTopLeft;
    std::set<Position> hidden;
};

double AreaWidth(const SheetModel& sheet, const CellRect& area) {
    double width = 0;
    for (std::int32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
        width += ColumnWidth(sheet, column);
    }
    return width;
}

// Lines the text takes: without wrapping a single one; with it, each paragraph wraps at the width,
// with a tenth kept free for word breaks and letters wider than the standard digit.
std::int32_t LineCount(const QString& text, const CellStyle& style, double widthInChars) {
    if (!style.wrapText) {
        return 1;
    }
    const double charsPerLine = std::max(1.0, widthInChars * 0.9 * kStandardFontSize / style.fontSize);
    std::int32_t lines = 0;
    for (const QString& paragraph : CellText(text).split('\n')) {
        lines += std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(paragraph.size() / charsPerLine)));
    }
    return lines;
}

double HeightOf(const std::map<std::int32_t, double>& heights, const CellRect& area) {
    double total = 0;
    for (std::int32_t row = area.firstRow; row <= area.lastRow; ++row) {
        const auto height = heights.find(row);
        total += height == heights.end() ? kStandardRowHeight : height->second;
    }
    return total;
}

// A merged range over several rows that needs more room spreads the rest over its rows without a set height.
void GrowMergedRows(const SheetModel& sheet, const CellRect& area, double needed,
                    std::map<std::int32_t, double>& heights) {
    const double missing = needed - HeightOf(heights, area);
    std::vector<std::int32_t> free;
    for (std::int32_t row = area.firstRow; row <= area.lastRow; ++row) {
        if (!sheet.rowHeights.contains(row)) {
            free.push_back(row);
        }
    }
    if (missing <= 0 || free.empty()) {
        return;
    }
    for (const std::int32_t row : free) {
        const auto height = heights.find(row);
        const double current = height == heights.end() ? kStandardRowHeight : height->second;
        heights[row] = current + missing / static_cast<double>(free.size());
    }
}

} // namespace

QString CellText(const QString& value) {
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

std::map<std::int32_t, double> FitRowHeights(const SheetModel& sheet) {
    const MergeIndex merges(sheet);
    std::map<std::int32_t, double> heights;
    std::vector<std::pair<CellRect, double>> tallMerges;
    for (const auto& [position, cell] : sheet.cells) {
        const auto [row, column] = position;
        if (sheet.rowHeights.contains(row) || cell.value.isEmpty() || merges.hidden.contains(position)) {
            continue;
        }
        const CellRect area = merges.AreaOf(row, column);
        const double lines = LineCount(cell.value, cell.style, AreaWidth(sheet, area));
        const double needed = lines * LineHeight(cell.style.fontSize);
        if (area.firstRow != area.lastRow) {
            tallMerges.emplace_back(area, needed);
        } else if (needed > kStandardRowHeight) {
            heights[row] = std::max(heights[row], needed);
        }
    }
    for (const auto& [area, needed] : tallMerges) {
        GrowMergedRows(sheet, area, needed, heights);
    }
    for (const auto& [row, height] : sheet.rowHeights) {
        heights[row] = height;
    }
    return heights;
}

} // namespace reports
