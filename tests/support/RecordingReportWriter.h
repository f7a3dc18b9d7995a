#pragma once

#include <ReportWriter.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace reports {

// Stands in for the xlsx writer in tests: writes nothing and remembers every call, one line each, in the
// order made, with cells and ranges in A1 notation: setCellText(A5, "Иванов"), merge(A5:A7).
class RecordingReportWriter : public ReportWriter {
public:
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

    // How setPageSetup records `page`: "fit to 1 x 100 pages, margins 1 1 1 1" or "zoom 100%, margins ...".
    static QString pageText(const PageSetup& page);

    QStringList calls;
    // Decides per recorded line whether that call then fails with ReportWriterError("refused: <line>").
    std::function<bool(const QString& line)> failWhen;

private:
    void record(const QString& line);
};

} // namespace reports
