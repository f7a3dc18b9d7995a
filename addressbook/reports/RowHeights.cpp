#include "RowHeights.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace reports {
namespace {

// Calibri 11 needs a 15-point row; other sizes in proportion.
double lineHeight(double fontSize) {
    return fontSize * kStandardRowHeight / kStandardFontSize;
}

double columnWidth(const SheetModel& sheet, std::int32_t column) {
    const auto width = sheet.columnWidths.find(column);
    return width == sheet.columnWidths.end() ? kStandardColumnWidth : width->second;
}

// The cell's own rectangle: its merged range, or the cell alone; nothing for a cell a merged range hides.
std::optional<CellRect> areaOf(const SheetModel& sheet, std::int32_t row, std::int32_t column) {
    const CellRect* merged = sheet.mergeAt(row, column);
    if (merged == nullptr) {
        return CellRect{row, column, row, column};
    }
    if (merged->firstRow != row || merged->firstColumn != column) {
        return std::nullopt;
    }
    return *merged;
}

double areaWidth(const SheetModel& sheet, const CellRect& area) {
    double width = 0;
    for (std::int32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
        width += columnWidth(sheet, column);
    }
    return width;
}

// The lengths of the text's paragraphs as cellText would split it: at "\r\n", '\r' and '\n'.
// Counted in place, as every wrapped cell is measured and most hold a single line.
template <typename Visit> void forEachParagraphLength(const QString& text, Visit visit) {
    qsizetype length = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c != u'\r' && c != u'\n') {
            ++length;
            continue;
        }
        if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
            ++at;
        }
        visit(length);
        length = 0;
    }
    visit(length);
}

// Lines the text takes: without wrapping a single one; with it, each paragraph wraps at the width,
// with a tenth kept free for word breaks and letters wider than the standard digit.
std::int32_t lineCount(const QString& text, const CellStyle& style, double widthInChars) {
    if (!style.wrapText) {
        return 1;
    }
    const double charsPerLine = std::max(1.0, widthInChars * 0.9 * kStandardFontSize / style.fontSize);
    std::int32_t lines = 0;
    forEachParagraphLength(text, [&](qsizetype length) {
        lines += std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(length / charsPerLine)));
    });
    return lines;
}

double heightOf(const std::map<std::int32_t, double>& heights, const CellRect& area) {
    double total = 0;
    for (std::int32_t row = area.firstRow; row <= area.lastRow; ++row) {
        const auto height = heights.find(row);
        total += height == heights.end() ? kStandardRowHeight : height->second;
    }
    return total;
}

// A merged range over several rows that needs more room spreads the rest over its rows without a set height.
void growMergedRows(const SheetModel& sheet, const CellRect& area, double needed,
                    std::map<std::int32_t, double>& heights) {
    const double missing = needed - heightOf(heights, area);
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

QString cellText(const QString& value) {
    if (!value.contains(u'\r')) {
        return value; // the usual case, and every written cell passes here
    }
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

std::map<std::int32_t, double> fitRowHeights(const SheetModel& sheet) {
    std::map<std::int32_t, double> heights;
    std::vector<std::pair<CellRect, double>> tallMerges;
    for (std::int32_t row = 1; row <= sheet.cells.rowCount(); ++row) {
        if (sheet.rowHeights.contains(row)) {
            continue;
        }
        for (const CellGrid::Entry& entry : sheet.cells.cellsOfRow(row)) {
            if (entry.cell.value.isEmpty()) {
                continue;
            }
            const std::optional<CellRect> area = areaOf(sheet, row, entry.column);
            if (!area) {
                continue;
            }
            const CellStyle& style = entry.cell.style;
            const double lines = lineCount(entry.cell.value, style, areaWidth(sheet, *area));
            const double needed = lines * lineHeight(style.fontSize);
            if (area->firstRow != area->lastRow) {
                tallMerges.emplace_back(*area, needed);
            } else if (needed > kStandardRowHeight) {
                heights[row] = std::max(heights[row], needed);
            }
        }
    }
    for (const auto& [area, needed] : tallMerges) {
        growMergedRows(sheet, area, needed, heights);
    }
    for (const auto& [row, height] : sheet.rowHeights) {
        heights[row] = height;
    }
    return heights;
}

} // namespace reports
