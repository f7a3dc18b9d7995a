#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reports {

// Rows and columns count from 1, as in the spreadsheet's object model.
struct CellRect {
    std::int32_t firstRow = 1;
    std::int32_t firstColumn = 1;
    std::int32_t lastRow = 1;
    std::int32_t lastColumn = 1;

    bool Contains(std::int32_t row, std::int32_t column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool Contains(const CellRect& other) const {
        return Contains(other.firstRow, other.firstColumn) && Contains(other.lastRow, other.lastColumn);
    }
    bool Overlaps(const CellRect& other) const {
        return firstRow <= other.lastRow && other.firstRow <= lastRow && firstColumn <= other.lastColumn &&
               other.firstColumn <= lastColumn;
    }
    bool IsSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool operator==(const CellRect&) const = default;
};

enum class HorizontalAlign { General, Left, Centre, Right };
enum class VerticalAlign { Top, Centre, Bottom };

inline constexpr double kStandardFontSize = 11.0;
inline constexpr double kStandardColumnWidth = 8.43;

struct CellStyle {
    bool bold = false;
    double fontSize = kStandardFontSize;
    HorizontalAlign horizontal = HorizontalAlign::General;
    VerticalAlign vertical = VerticalAlign::Bottom;
    bool wrapText = false;
    QString numberFormat; // empty: the general format
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    QString value;
    CellStyle style;
};

struct PageModel {
    bool fitToPages = false; // Zoom switched off: the fit-to-pages counts scale the print
    std::int32_t zoom = 100;
    double leftMargin = 0.7 * 72; // points; the spreadsheet's own defaults
    double rightMargin = 0.7 * 72;
    double topMargin = 0.75 * 72;
    double bottomMargin = 0.75 * 72;
    std::int32_t pagesWide = 1;
    std::int32_t pagesTall = 1;
};

using StyleEdit = std::function<void(CellStyle&)>;

// One worksheet as the calls have built it, written out only when the workbook is shown.
class SheetModel {
public:
    explicit SheetModel(QString name) : name(std::move(name)) {}

    // Cells that get a style or value take the row's style first, as a row format does.
    void SetValue(std::int32_t row, std::int32_t column, const QString& value);
    void StyleRange(const CellRect& rect, const StyleEdit& edit);
    void StyleRow(std::int32_t row, const StyleEdit& edit);
    // Keeps only the top-left value, as merging does; refuses a range that crosses another merge.
    void Merge(const CellRect& rect);
    // A frame over a range that holds an earlier frame replaces it, so redrawing a growing table stays cheap.
    void Frame(const CellRect& rect);
    bool IsFramed(std::int32_t row, std::int32_t column) const;

    QString name;
    std::map<std::pair<std::int32_t, std::int32_t>, Cell> cells; // (row, column)
    std::map<std::int32_t, CellStyle> rowStyles;
    std::map<std::int32_t, double> rowHeights;   // set explicitly, in points
    std::map<std::int32_t, double> columnWidths; // in characters of the standard font
    std::vector<CellRect> merges;
    std::vector<CellRect> frames;
    PageModel page;

private:
    Cell& At(std::int32_t row, std::int32_t column);
    // Every merged cell with the index of its range in `merges`, so checking a new merge costs the
    // size of its own range rather than the number of earlier merges.
    std::unordered_map<std::uint64_t, std::size_t> mergeOfCell_;
};

} // namespace reports
