#pragma once

#include "SheetCell.h"

#include <cstdint>
#include <span>
#include <vector>

namespace reports {

// The cells of a sheet, row by row and each row in column order; rows and columns count from 1.
// Reports fill a sheet from the top down, so the rows are a vector by number and a row's few cells a
// short sorted vector: finding or adding a cell costs no tree walk and no allocation of its own.
class CellGrid {
public:
    struct Entry {
        std::int32_t column;
        Cell cell;
    };

    Cell* find(std::int32_t row, std::int32_t column);
    const Cell* find(std::int32_t row, std::int32_t column) const;
    // `column` must not be in the row yet.
    Cell& add(std::int32_t row, std::int32_t column, Cell cell);

    // Nothing for a row past rowCount().
    std::span<Entry> cellsOfRow(std::int32_t row);
    std::span<const Entry> cellsOfRow(std::int32_t row) const;
    // Every row that holds a cell is at most this.
    std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::size_t cellCount() const { return cellCount_; }

private:
    std::vector<std::vector<Entry>> rows_; // row 1 first
    std::size_t cellCount_ = 0;
};

} // namespace reports
