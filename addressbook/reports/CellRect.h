/*
 * A cell rectangle given by its first and last row and column, both ends included.
 */
#pragma once

#include <cstdint>

namespace reports {

// Rows and columns count from 1, as spreadsheets number them.
struct CellRect {
    std::int32_t firstRow = 1;
    std::int32_t firstColumn = 1;
    std::int32_t lastRow = 1;
    std::int32_t lastColumn = 1;

    bool contains(std::int32_t row, std::int32_t column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    // Testing the two corners is enough, since a rectangle holding both holds everything between
    // them.
    bool contains(const CellRect& other) const {
        return contains(other.firstRow, other.firstColumn) && contains(other.lastRow, other.lastColumn);
    }
    // Ranges overlap when they share at least one row and one column; rows 1..3 and 3..5 share row
    // 3.
    bool overlaps(const CellRect& other) const {
        return firstRow <= other.lastRow && other.firstRow <= lastRow && firstColumn <= other.lastColumn &&
               other.firstColumn <= lastColumn;
    }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool operator==(const CellRect&) const = default;
};

} // namespace reports
