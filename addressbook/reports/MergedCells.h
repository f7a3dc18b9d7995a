#pragma once

#include "CellRect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace reports {

// Which merged range covers a cell. Merged ranges never overlap, so each row keeps the column spans of
// the ranges crossing it in column order: a look-up is a short search in one row, and a range costs
// one entry per row rather than one per cell.
class MergedCells {
public:
    // The number the range was added under, or nothing for a cell outside every merged range.
    std::optional<std::size_t> at(std::int32_t row, std::int32_t column) const;
    bool anyIn(const CellRect& rect) const;
    // `rect` must not overlap a range added before.
    void add(const CellRect& rect, std::size_t number);

private:
    struct Span {
        std::int32_t firstColumn;
        std::int32_t lastColumn;
        std::size_t number;
    };
    // The first span of `row` ending at or after `column`.
    std::vector<Span>::const_iterator firstReaching(std::int32_t row, std::int32_t column) const;

    std::vector<std::vector<Span>> rows_; // row 1 first
};

} // namespace reports
