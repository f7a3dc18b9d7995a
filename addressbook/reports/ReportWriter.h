#pragma once

#include "CellAlignment.h"
#include "CellRect.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace reports {

// A writer call that was refused: no workbook to write to, a value the workbook cannot hold, or the
// file that could not be made.
class ReportWriterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The finished report could not be written where the user's application would open it (no temporary
// folder, no room, no right to write there). Carries the system's description of why; unlike the other
// errors of a report it is told to the user, who would otherwise lose the report without a word.
class ReportNotWritten : public ReportWriterError {
public:
    explicit ReportNotWritten(int errorNumber);
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// How the sheet prints. Margins are in points.
struct PageSetup {
    bool fitToPages = false; // the page counts below scale the print; otherwise `zoom` does
    std::int32_t zoom = 100; // percent
    double leftMargin = 0.7 * 72;
    double rightMargin = 0.7 * 72;
    double topMargin = 0.75 * 72;
    double bottomMargin = 0.75 * 72;
    std::int32_t pagesWide = 1;
    std::int32_t pagesTall = 1;
    bool operator==(const PageSetup&) const = default;
};

// Everything a report does to its workbook of one sheet, one call per kind of change. Rows and columns
// count from 1; a range is given rows first. Any call may throw ReportWriterError.
class ReportWriter {
public:
    virtual ~ReportWriter() = default;

    // A new, empty workbook with one sheet of that name; a workbook not shown before is dropped.
    virtual void startWorkbook(const QString& sheetName) = 0;

    // In characters of the standard font.
    virtual void setColumnWidth(std::int32_t column, std::int32_t width) = 0;
    // In points; the writer never shrinks a row it was given a height for.
    virtual void setRowHeight(std::int32_t row, std::int32_t height) = 0;

    virtual void setCellText(std::int32_t row, std::int32_t column, const QString& text) = 0;
    // "@" keeps what is typed into the cell as text, leading zeros and all.
    virtual void setNumberFormat(std::int32_t row, std::int32_t column, const QString& format) = 0;

    // Keeps only the top-left value; a range crossing an earlier merged range is refused.
    virtual void merge(const CellRect& range) = 0;
    virtual void setBold(const CellRect& range) = 0;
    virtual void setFontSize(const CellRect& range, std::int32_t points) = 0;
    // Also reaches the row's cells that are written later, as a row format does.
    virtual void setRowFontSize(std::int32_t row, std::int32_t points) = 0;
    virtual void setHorizontalAlignment(const CellRect& range, HorizontalAlign align) = 0;
    virtual void setVerticalAlignment(const CellRect& range, VerticalAlign align) = 0;
    virtual void setWrapText(const CellRect& range) = 0;
    // Thin continuous lines on all four edges of every cell of the range.
    virtual void drawBorders(const CellRect& range) = 0;

    virtual void setPageSetup(const PageSetup& page) = 0;

    // Hands the finished workbook to the user's spreadsheet application; the workbook is then theirs.
    virtual void show() = 0;
    // Drops the workbook without asking anything.
    virtual void quit() = 0;
};

} // namespace reports
