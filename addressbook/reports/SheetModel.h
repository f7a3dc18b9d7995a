#pragma once

#include "CellGrid.h"
#include "CellRect.h"
#include "MergedCells.h"
#include "ReportWriter.h"
#include "SheetCell.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reports {

using StyleEdit = std::function<void(CellStyle&)>;

// One worksheet as the calls have built it, written out only when the workbook is shown.
// Rows and columns count from 1.
class SheetModel {
public:
    explicit SheetModel(QString name) : name(std::move(name)) {}

    // Cells that get a style or value take the row's style first, as a row format does.
    void setValue(std::int32_t row, std::int32_t column, const QString& value);
    void styleRange(const CellRect& rect, const StyleEdit& edit);
    void styleRow(std::int32_t row, const StyleEdit& edit);
    // Keeps only the top-left value, as merging does; refuses a range that crosses another merge.
    void merge(const CellRect& rect);
    // The merged range that covers the cell, or null.
    const CellRect* mergeAt(std::int32_t row, std::int32_t column) const;
    // A frame over a range that holds an earlier frame replaces it, so redrawing a growing table stays cheap.
    void frame(const CellRect& rect);
    bool isFramed(std::int32_t row, std::int32_t column) const;

    QString name;
    CellGrid cells;
    std::unordered_map<std::int32_t, CellStyle> rowStyles; // looked up for every new cell, never walked in order
    std::map<std::int32_t, double> rowHeights;             // set explicitly, in points
    std::map<std::int32_t, double> columnWidths;           // in characters of the standard font
    std::vector<CellRect> merges;
    std::vector<CellRect> frames;
    PageSetup page;

private:
    Cell& at(std::int32_t row, std::int32_t column);
    void clearHiddenValues(const CellRect& merged);

    MergedCells mergedCells_; // numbered by their place in `merges`
};

} // namespace reports
