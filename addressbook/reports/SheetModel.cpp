#include "SheetModel.h"

#include "Automation.h"
#include "CellAddress.h"

#include <algorithm>

namespace reports {

Cell& SheetModel::At(std::int32_t row, std::int32_t column) {
    if (Cell* found = cells.Find(row, column)) {
        return *found;
    }
    Cell cell;
    if (const auto rowStyle = rowStyles.find(row); rowStyle != rowStyles.end()) {
        cell.style = rowStyle->second;
    }
    return cells.Add(row, column, std::move(cell));
}

void SheetModel::SetValue(std::int32_t row, std::int32_t column, const QString& value) {
    At(row, column).value = value;
}

void SheetModel::StyleRange(const CellRect& rect, const StyleEdit& edit) {
    for (std::int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (std::int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            edit(At(row, column).style);
        }
    }
}

void SheetModel::StyleRow(std::int32_t row, const StyleEdit& edit) {
    edit(rowStyles[row]);
    for (CellGrid::Entry& entry : cells.CellsOfRow(row)) {
        edit(entry.cell.style);
    }
}

void SheetModel::Merge(const CellRect& rect) {
    if (rect.IsSingleCell()) {
        return; // one cell merged with itself stays what it is
    }
    if (const CellRect* earlier = MergeAt(rect.firstRow, rect.firstColumn); earlier != nullptr && *earlier == rect) {
        return;
    }
    if (mergedCells_.AnyIn(rect)) {
        throw SpreadsheetError(("cannot merge " +
                                RangeName(rect.firstColumn, rect.firstRow, rect.lastColumn, rect.lastRow) +
                                " across another merged range")
                                   .toStdString());
    }
    mergedCells_.Add(rect, merges.size());
    merges.push_back(rect);
    ClearHiddenValues(rect);
}

const CellRect* SheetModel::MergeAt(std::int32_t row, std::int32_t column) const {
    const auto number = mergedCells_.At(row, column);
    return number ? &merges[*number] : nullptr;
}

void SheetModel::ClearHiddenValues(const CellRect& merged) {
    for (std::int32_t row = merged.firstRow; row <= merged.lastRow; ++row) {
        for (CellGrid::Entry& entry : cells.CellsOfRow(row)) {
            const bool topLeft = row == merged.firstRow && entry.column == merged.firstColumn;
            if (!topLeft && merged.Contains(row, entry.column)) {
                entry.cell.value.clear();
            }
        }
    }
}

void SheetModel::Frame(const CellRect& rect) {
    std::erase_if(frames, [&rect](const CellRect& earlier) { return rect.Contains(earlier); });
    if (std::none_of(frames.begin(), frames.end(), [&rect](const CellRect& f) { return f.Contains(rect); })) {
        frames.push_back(rect);
    }
}

bool SheetModel::IsFramed(std::int32_t row, std::int32_t column) const {
    return std::any_of(frames.begin(), frames.end(), [&](const CellRect& f) { return f.Contains(row, column); });
}

} // namespace reports
