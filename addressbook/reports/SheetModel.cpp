/*
 * Keeps the in-memory worksheet. Every write goes through at, which creates a missing cell with
 * its row's style. Merges are kept both in the merges list and in mergedCells_, keyed by list
 * position. Frames are kept as a list with enclosed ones pruned.
 */
#include "SheetModel.h"

#include "CellAddress.h"

#include <algorithm>

namespace reports {

Cell& SheetModel::at(std::int32_t row, std::int32_t column) {
    if (Cell* found = cells.find(row, column)) {
        return *found;
    }
    Cell cell;
    // A row style set by styleRow before the cell existed is copied in, so a later setValue still
    // picks it up.
    if (const auto rowStyle = rowStyles.find(row); rowStyle != rowStyles.end()) {
        cell.style = rowStyle->second;
    }
    return cells.add(row, column, std::move(cell));
}

void SheetModel::setValue(std::int32_t row, std::int32_t column, const QString& value) {
    at(row, column).value = value;
}

void SheetModel::styleRange(const CellRect& rect, const StyleEdit& edit) {
    for (std::int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (std::int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            edit(at(row, column).style);
        }
    }
}

void SheetModel::styleRow(std::int32_t row, const StyleEdit& edit) {
    // The row style is stored first so that cells created later start from it; cells that already
    // exist are edited in place.
    edit(rowStyles[row]);
    for (CellGrid::Entry& entry : cells.cellsOfRow(row)) {
        edit(entry.cell.style);
    }
}

void SheetModel::merge(const CellRect& rect) {
    if (rect.isSingleCell()) {
        return; // one cell merged with itself stays what it is
    }
    // Merging the very same range again does nothing instead of being refused as an overlap.
    if (const CellRect* earlier = mergeAt(rect.firstRow, rect.firstColumn); earlier != nullptr && *earlier == rect) {
        return;
    }
    if (mergedCells_.anyIn(rect)) {
        throw ReportWriterError(("cannot merge " +
                                 rangeName(rect.firstColumn, rect.firstRow, rect.lastColumn, rect.lastRow) +
                                 " across another merged range")
                                    .toStdString());
    }
    // The merge's number is its index in merges, taken before the push, so mergeAt can index the
    // vector directly.
    mergedCells_.add(rect, merges.size());
    merges.push_back(rect);
    clearHiddenValues(rect);
}

const CellRect* SheetModel::mergeAt(std::int32_t row, std::int32_t column) const {
    const auto number = mergedCells_.at(row, column);
    return number ? &merges[*number] : nullptr;
}

void SheetModel::clearHiddenValues(const CellRect& merged) {
    for (std::int32_t row = merged.firstRow; row <= merged.lastRow; ++row) {
        for (CellGrid::Entry& entry : cells.cellsOfRow(row)) {
            const bool topLeft = row == merged.firstRow && entry.column == merged.firstColumn;
            if (!topLeft && merged.contains(row, entry.column)) {
                entry.cell.value.clear();
            }
        }
    }
}

void SheetModel::frame(const CellRect& rect) {
    // Frames inside the new one are dropped, and the new one is added only if no kept frame covers
    // it. For example, framing A4:E9 after A4:E7 replaces the smaller frame.
    std::erase_if(frames, [&rect](const CellRect& earlier) { return rect.contains(earlier); });
    if (std::none_of(frames.begin(), frames.end(), [&rect](const CellRect& f) { return f.contains(rect); })) {
        frames.push_back(rect);
    }
}

bool SheetModel::isFramed(std::int32_t row, std::int32_t column) const {
    return std::any_of(frames.begin(), frames.end(), [&](const CellRect& f) { return f.contains(row, column); });
}

} // namespace reports
