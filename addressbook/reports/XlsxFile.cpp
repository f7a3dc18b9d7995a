/*
 * Writes a SheetModel out as an xlsx file through XlsxLibrary. writeXlsxFile creates the workbook
 * with its temporary folder, adds one worksheet and lets SheetWriter write columns, merges, cells,
 * row heights and page setup in that order. Any failure closes the workbook and passes on. Library
 * error codes become ReportWriterError, while failing to create or finish the file becomes
 * ReportNotWritten carrying errno.
 */
#include "XlsxFile.h"

#include "ReportWriter.h"
#include "RowHeights.h"
#include "XlsxFormats.h"
#include "XlsxLibrary.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

namespace reports {
namespace {

constexpr std::uint8_t kPaperA4 = 9;
constexpr double kPointsPerInch = 72.0;

// Turns a library error code into ReportWriterError with the library's own description.
void check(const XlsxLibrary& library, lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw ReportWriterError(std::string("the report file could not be written: ") + library.strerror(error));
    }
}

class SheetWriter {
public:
    SheetWriter(const XlsxLibrary& library, const SheetModel& sheet, lxw_workbook* workbook, lxw_worksheet* worksheet)
        : library_(library), sheet_(sheet), worksheet_(worksheet), formats_(library, workbook) {}

    void write() {
        writeColumns();
        writeMerges();
        writeCells();
        writeRowHeights();
        writePage();
    }

private:
    // A cell absent from the model still gets the default style's format, framed or not.
    lxw_format* formatOf(const Cell* cell, std::int32_t row, std::int32_t column) {
        const bool framed = sheet_.isFramed(row, column);
        return cell == nullptr ? formats_.formatFor(CellStyle{}, framed) : formats_.formatFor(cell->style, framed);
    }

    static QByteArray textOf(const Cell* cell) {
        return cell == nullptr ? QByteArray() : cellText(cell->value).toUtf8();
    }

    bool isMergeCorner(std::int32_t row, std::int32_t column) const {
        const CellRect* merged = sheet_.mergeAt(row, column);
        return merged != nullptr && merged->firstRow == row && merged->firstColumn == column;
    }

    void writeColumns() {
        for (const auto& [column, width] : sheet_.columnWidths) {
            // Model columns and rows count from 1 and the library's count from 0, hence the minus
            // one here and below.
            const auto index = static_cast<lxw_col_t>(column - 1);
            check(library_, library_.worksheetSetColumn(worksheet_, index, index, width, nullptr));
        }
    }

    // The top-left cell carries the value; each other cell then gets its own format back below.
    void writeMerges() {
        for (const CellRect& merged : sheet_.merges) {
            // A merge whose corner cell was never created writes an empty text with the default
            // format.
            const Cell* corner = sheet_.cells.find(merged.firstRow, merged.firstColumn);
            check(library_, library_.worksheetMergeRange(
                                worksheet_, merged.firstRow - 1, static_cast<lxw_col_t>(merged.firstColumn - 1),
                                merged.lastRow - 1, static_cast<lxw_col_t>(merged.lastColumn - 1),
                                textOf(corner).constData(), formatOf(corner, merged.firstRow, merged.firstColumn)));
        }
    }

    // Cells with content or style and every framed cell, row by row in column order, each once.
    void writeCells() {
        // Frames can reach below the last stored row. For example, cells down to row 9 and a frame
        // A4:E12 make the loop run over rows 1 to 12.
        std::int32_t lastRow = sheet_.cells.rowCount();
        for (const CellRect& frame : sheet_.frames) {
            lastRow = std::max(lastRow, frame.lastRow);
        }
        for (std::int32_t row = 1; row <= lastRow; ++row) {
            writeRow(row);
        }
    }

    // The row's cells come in column order, as the used columns do, so one pass pairs them up.
    void writeRow(std::int32_t row) {
        const std::span<const CellGrid::Entry> cells = sheet_.cells.cellsOfRow(row);
        auto next = cells.begin();
        for (const std::int32_t column : usedColumns(row)) {
            // Both sequences ascend, so next only moves forward; a used column with no stored cell
            // gets nullptr.
            while (next != cells.end() && next->column < column) {
                ++next;
            }
            // The corner's value and format were already written with its merged range.
            if (!isMergeCorner(row, column)) {
                writeCell(row, column, next != cells.end() && next->column == column ? &next->cell : nullptr);
            }
        }
    }

    // Kept between rows so that a row costs no allocation of its own.
    const std::vector<std::int32_t>& usedColumns(std::int32_t row) {
        usedColumns_.clear();
        for (const CellGrid::Entry& entry : sheet_.cells.cellsOfRow(row)) {
            usedColumns_.push_back(entry.column);
        }
        bool framed = false;
        for (const CellRect& frame : sheet_.frames) {
            if (row >= frame.firstRow && row <= frame.lastRow) {
                for (std::int32_t column = frame.firstColumn; column <= frame.lastColumn; ++column) {
                    usedColumns_.push_back(column);
                }
                framed = true;
            }
        }
        // Sorting is needed only when a frame added columns, because the grid's own columns
        // already come in order.
        if (framed) {
            std::sort(usedColumns_.begin(), usedColumns_.end());
            // Duplicates arise where a frame overlaps stored cells or another frame.
            usedColumns_.erase(std::unique(usedColumns_.begin(), usedColumns_.end()), usedColumns_.end());
        }
        return usedColumns_;
    }

    void writeCell(std::int32_t row, std::int32_t column, const Cell* cell) {
        const auto lxwRow = static_cast<lxw_row_t>(row - 1);
        const auto lxwColumn = static_cast<lxw_col_t>(column - 1);
        const QByteArray text = textOf(cell);
        lxw_format* format = formatOf(cell, row, column);
        // Text is written as a string. An empty cell with a format is written blank so its style
        // and borders still show, and a null format writes nothing.
        if (!text.isEmpty()) {
            check(library_, library_.worksheetWriteString(worksheet_, lxwRow, lxwColumn, text.constData(), format));
        } else if (format != nullptr) {
            check(library_, library_.worksheetWriteBlank(worksheet_, lxwRow, lxwColumn, format));
        }
    }

    void writeRowHeights() {
        // Only rows in the returned map get a set height; every other row keeps the library's
        // default.
        for (const auto& [row, height] : fitRowHeights(sheet_)) {
            check(library_, library_.worksheetSetRow(worksheet_, static_cast<lxw_row_t>(row - 1), height, nullptr));
        }
    }

    void writePage() {
        const PageSetup& page = sheet_.page;
        library_.worksheetSetPaper(worksheet_, kPaperA4);
        // The model keeps margins in points and the library takes inches. For example, 0.7 * 72 =
        // 50.4 points becomes 0.7.
        library_.worksheetSetMargins(worksheet_, page.leftMargin / kPointsPerInch, page.rightMargin / kPointsPerInch,
                                     page.topMargin / kPointsPerInch, page.bottomMargin / kPointsPerInch);
        // Exactly one of fit-to-pages and the print scale is written, chosen by fitToPages.
        if (page.fitToPages) {
            library_.worksheetFitToPages(worksheet_, static_cast<std::uint16_t>(page.pagesWide),
                                         static_cast<std::uint16_t>(page.pagesTall));
        } else {
            library_.worksheetSetPrintScale(worksheet_, static_cast<std::uint16_t>(page.zoom));
        }
    }

    const XlsxLibrary& library_;
    const SheetModel& sheet_;
    lxw_worksheet* worksheet_;
    XlsxFormats formats_;
    std::vector<std::int32_t> usedColumns_;
};

// The writer's own failures name no cause; the system's last error is the one that stopped it.
[[noreturn]] void throwNotWritten() {
    // When errno stayed 0 the error is reported as EIO.
    throw ReportNotWritten(errno != 0 ? errno : EIO);
}

} // namespace

void writeXlsxFile(const SheetModel& sheet, const QString& path, const QString& workDir) {
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray tempDir = QFile::encodeName(workDir);
    const XlsxLibrary library;
    lxw_workbook_options options{};
    // The library takes a non-const pointer, and tempDir lives until this function returns.
    options.tmpdir = const_cast<char*>(tempDir.constData());
    // errno is cleared before each step whose failure throwNotWritten reports, so an older error
    // is not blamed.
    errno = 0;
    lxw_workbook* workbook = library.workbookNewOpt(fileName.constData(), &options);
    if (workbook == nullptr) {
        throwNotWritten();
    }
    lxw_worksheet* worksheet = library.workbookAddWorksheet(workbook, sheet.name.toUtf8().constData());
    try {
        // A missing worksheet is checked inside the try so that the workbook is still closed.
        if (worksheet == nullptr) {
            throw ReportWriterError("the report sheet could not be added");
        }
        SheetWriter(library, sheet, workbook, worksheet).write();
    } catch (...) {
        library.workbookClose(workbook); // frees the workbook; the half-written file is the caller's to remove
        throw;
    }
    errno = 0;
    // Closing is where the file gets written, so a failure here loses the finished report and is
    // reported as ReportNotWritten.
    if (library.workbookClose(workbook) != LXW_NO_ERROR) {
        throwNotWritten();
    }
}

} // namespace reports
