#include "SheetModel.h"

#include "Automation.h"
#include "CellAddress.h"

#include <algorithm>

namespace reports {
namespace {

std::uint64_t CellKey(std::int32_t row, std::int32_t column) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32U) |
           static_cast<std::uint32_t>(column);
}

} // namespace

Cell& SheetModel::At(std::int32_t row, std::int32_t column) {
    const auto key = std::make_pair(row, column);
    auto found = cells.find(key);
    if (found != cells.end()) {
        return found->second;
    }
    Cell cell;
    if (const auto rowStyle = rowStyles.find(row); rowStyle != rowStyles.end()) {
        cell.style = rowStyle->second;
    }
    return cells.emplace(key, cell).first->second;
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
    const auto first = cells.lower_bound({row, 0});
    const auto end = cells.lower_bound({row + 1, 0});
    for (auto it = first; it != end; ++it) {
        edit(it->second.style);
    }
}

void SheetModel::Merge(const CellRect& rect) {
    if (rect.IsSingleCell()) {
        return; // one cell merged with itself stays what it is
    }
    // Merged ranges never overlap, so a range merged before is the one that holds its top-left cell.
    if (const auto earlier = mergeOfCell_.find(CellKey(rect.firstRow, rect.firstColumn));
        earlier != mergeOfCell_.end() && merges[earlier->second] == rect) {
        return;
    }
    for (std::int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (std::int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            if (mergeOfCell_.contains(CellKey(row, column))) {
                throw SpreadsheetError(("cannot merge " +
                                        RangeName(rect.firstColumn, rect.firstRow, rect.lastColumn, rect.lastRow) +
                                        " across another merged range")
                                           .toStdString());
            }
        }
    }
    const std::size_t index = merges.size();
    for (std::int32_t row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (std::int32_t column = rect.firstColumn; column <= rect.lastColumn; ++column) {
            mergeOfCell_.emplace(CellKey(row, column), index);
            const bool topLeft = row == rect.firstRow && column == rect.firstColumn;
            if (auto cell = cells.find({row, column}); !topLeft && cell != cells.end()) {
                cell->second.value.clear();
            }
        }
    }
    merges.push_back(rect);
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
