/*
 * Keeps, per row, the column spans of merged ranges in column order and answers look-ups by binary
 * search over their last columns.
 */
#include "MergedCells.h"

#include <algorithm>

namespace reports {

// Callers ensure 1 ≤ row ≤ rows_.size(); spans never overlap, so ordering by last column also
// orders them by first column.
std::vector<MergedCells::Span>::const_iterator MergedCells::firstReaching(std::int32_t row, std::int32_t column) const {
    const std::vector<Span>& spans = rows_[static_cast<std::size_t>(row - 1)];
    return std::lower_bound(spans.begin(), spans.end(), column,
                            [](const Span& span, std::int32_t wanted) { return span.lastColumn < wanted; });
}

std::optional<std::size_t> MergedCells::at(std::int32_t row, std::int32_t column) const {
    if (row < 1 || static_cast<std::size_t>(row) > rows_.size()) {
        return std::nullopt;
    }
    const auto span = firstReaching(row, column);
    // The found span ends at or after `column` but may start past it: with spans C..D and F..H,
    // column E finds F..H and lies outside both.
    if (span == rows_[static_cast<std::size_t>(row - 1)].end() || span->firstColumn > column) {
        return std::nullopt;
    }
    return span->number;
}

bool MergedCells::anyIn(const CellRect& rect) const {
    const auto lastRow = std::min<std::int64_t>(rect.lastRow, static_cast<std::int64_t>(rows_.size()));
    for (std::int32_t row = std::max(rect.firstRow, 1); row <= lastRow; ++row) {
        const auto span = firstReaching(row, rect.firstColumn);
        // The first span ending at or after the rectangle's first column overlaps it exactly when
        // it starts at or before the rectangle's last column.
        if (span != rows_[static_cast<std::size_t>(row - 1)].end() && span->firstColumn <= rect.lastColumn) {
            return true;
        }
    }
    return false;
}

void MergedCells::add(const CellRect& rect, std::size_t number) {
    if (static_cast<std::size_t>(rect.lastRow) > rows_.size()) {
        rows_.resize(static_cast<std::size_t>(rect.lastRow));
    }
    for (std::int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        std::vector<Span>& spans = rows_[static_cast<std::size_t>(row - 1)];
        spans.insert(firstReaching(row, rect.firstColumn), Span{rect.firstColumn, rect.lastColumn, number});
    }
}

} // namespace reports
