/*
 * Implements CellGrid's look-up and insertion: a row number picks a vector in rows_, and a binary
 * search by column inside it finds or places the entry, keeping each row sorted by column.
 */
#include "CellGrid.h"

#include <algorithm>

namespace reports {
namespace {

// The first entry whose column is at least `column`, found by binary search; the row's entries
// must be in ascending column order.
template <typename Entries> auto firstFrom(Entries& entries, std::int32_t column) {
    return std::lower_bound(entries.begin(), entries.end(), column,
                            [](const CellGrid::Entry& entry, std::int32_t wanted) { return entry.column < wanted; });
}

} // namespace

Cell* CellGrid::find(std::int32_t row, std::int32_t column) {
    const std::span<Entry> entries = cellsOfRow(row);
    const auto found = firstFrom(entries, column);
    return found != entries.end() && found->column == column ? &found->cell : nullptr;
}

const Cell* CellGrid::find(std::int32_t row, std::int32_t column) const {
    const std::span<const Entry> entries = cellsOfRow(row);
    const auto found = firstFrom(entries, column);
    return found != entries.end() && found->column == column ? &found->cell : nullptr;
}

Cell& CellGrid::add(std::int32_t row, std::int32_t column, Cell cell) {
    // Rows up to `row` are created empty, so adding to row 7 of a four-row grid leaves rows 5 and
    // 6 empty and rowCount() at 7.
    if (row > rowCount()) {
        rows_.resize(static_cast<std::size_t>(row));
    }
    std::vector<Entry>& entries = rows_[static_cast<std::size_t>(row - 1)];
    ++cellCount_;
    // Cells mostly come left to right, so the end of the row is tried before searching it.
    if (entries.empty() || entries.back().column < column) {
        return entries.emplace_back(Entry{column, std::move(cell)}).cell;
    }
    return entries.insert(firstFrom(entries, column), Entry{column, std::move(cell)})->cell;
}

std::span<CellGrid::Entry> CellGrid::cellsOfRow(std::int32_t row) {
    // Row 0, negative rows and rows never reached give an empty span, which makes find return
    // nullptr.
    if (row < 1 || row > rowCount()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row - 1)];
}

std::span<const CellGrid::Entry> CellGrid::cellsOfRow(std::int32_t row) const {
    if (row < 1 || row > rowCount()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row - 1)];
}

} // namespace reports
