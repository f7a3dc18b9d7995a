#pragma once

#include "ReportWriter.h"
#include "SheetModel.h"

#include <QString>

#include <optional>

namespace platform {
class SpreadsheetOpener;
}

namespace reports {

// The report writer on Linux: builds the workbook in memory and, when the report is shown, writes it
// as Отчёт.xlsx into a new folder under `tempRoot` that only the user can read, and opens it in the
// user's spreadsheet application through `opener`, as a workbook not yet saved where the application allows. An empty
// `tempRoot` is the system's temporary folder as named at the time of each report. The file is left for that
// application, and folders earlier reports left are cleared away; nothing is written for a report that quits.
// ReportNotWritten when the file cannot be written.
class XlsxReportWriter : public ReportWriter {
public:
    explicit XlsxReportWriter(platform::SpreadsheetOpener& opener, QString tempRoot = {});

    void startWorkbook(const QString& sheetName) override;
    void setColumnWidth(std::int32_t column, std::int32_t width) override;
    void setRowHeight(std::int32_t row, std::int32_t height) override;
    void setCellText(std::int32_t row, std::int32_t column, const QString& text) override;
    void setNumberFormat(std::int32_t row, std::int32_t column, const QString& format) override;
    void merge(const CellRect& range) override;
    void setBold(const CellRect& range) override;
    void setFontSize(const CellRect& range, std::int32_t points) override;
    void setRowFontSize(std::int32_t row, std::int32_t points) override;
    void setHorizontalAlignment(const CellRect& range, HorizontalAlign align) override;
    void setVerticalAlignment(const CellRect& range, VerticalAlign align) override;
    void setWrapText(const CellRect& range) override;
    void drawBorders(const CellRect& range) override;
    void setPageSetup(const PageSetup& page) override;
    void show() override;
    void quit() override;

private:
    // The workbook's sheet; ReportWriterError when no workbook is started, or it was shown or dropped.
    SheetModel& sheet();
    void styleRange(const CellRect& range, const StyleEdit& edit);
    void writeAndOpen(const SheetModel& sheet);

    platform::SpreadsheetOpener& opener_;
    QString tempRoot_;
    std::optional<SheetModel> sheet_;
};

} // namespace reports
