/*
 * Turns each ReportWriter call into one text line. Every override formats its arguments with the
 * helpers below and hands the line to record(), which appends it to calls before asking failWhen
 * whether to throw. Because the line is stored first, a refused call still shows in calls, so a
 * test can see how far a report got before the failure and which call was refused.
 */
#include "RecordingReportWriter.h"

#include <CellAddress.h>

namespace reports {
namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The writer's methods take the row before the column, while cellName is handed the column first;
// swapping the two here would transpose every recorded address.
QString cell(std::int32_t row, std::int32_t column) {
    return cellName(column, row);
}

// Names the span from the rectangle's first column and row to its last column and row through
// rangeName, in the same column-first order as a single cell.
QString range(const CellRect& rect) {
    return rangeName(rect.firstColumn, rect.firstRow, rect.lastColumn, rect.lastRow);
}

// General, and any value outside the listed cases, falls out of the switch and is recorded as
// "general".
QString alignText(HorizontalAlign align) {
    switch (align) {
    case HorizontalAlign::Left:
        return QStringLiteral("left");
    case HorizontalAlign::Centre:
        return QStringLiteral("centre");
    case HorizontalAlign::Right:
        return QStringLiteral("right");
    case HorizontalAlign::General:
        break;
    }
    return QStringLiteral("general");
}

// Bottom shares the fallback, so any value outside the listed cases is also recorded as "bottom".
QString alignText(VerticalAlign align) {
    switch (align) {
    case VerticalAlign::Top:
        return QStringLiteral("top");
    case VerticalAlign::Centre:
        return QStringLiteral("centre");
    case VerticalAlign::Bottom:
        break;
    }
    return QStringLiteral("bottom");
}

} // namespace

// The line is appended before failWhen is consulted, so calls keeps the refused call too. With no
// failWhen set, nothing ever throws.
void RecordingReportWriter::record(const QString& line) {
    calls.append(line);
    if (failWhen && failWhen(line)) {
        throw ReportWriterError(("refused: " + line).toStdString());
    }
}

// Fit-to-pages takes precedence. With fitToPages set, zoom is left out, and with it clear,
// pagesWide and pagesTall are left out. The margins follow in left, right, top, bottom order;
// fitToPages with 1 x 100 and all margins 1 gives "fit to 1 x 100 pages, margins 1 1 1 1".
QString RecordingReportWriter::pageText(const PageSetup& page) {
    const QString scale = page.fitToPages
                              ? QStringLiteral("fit to %1 x %2 pages").arg(page.pagesWide).arg(page.pagesTall)
                              : QStringLiteral("zoom %1%").arg(page.zoom);
    return scale + QStringLiteral(", margins %1 %2 %3 %4")
                       .arg(page.leftMargin)
                       .arg(page.rightMargin)
                       .arg(page.topMargin)
                       .arg(page.bottomMargin);
}

void RecordingReportWriter::startWorkbook(const QString& sheetName) {
    record("startWorkbook(" + quoted(sheetName) + ")");
}

void RecordingReportWriter::setColumnWidth(std::int32_t column, std::int32_t width) {
    // Columns are recorded as letters through columnLetters, while setRowHeight and setRowFontSize
    // record their rows as plain numbers.
    record("setColumnWidth(" + columnLetters(column) + ", " + QString::number(width) + ")");
}

void RecordingReportWriter::setRowHeight(std::int32_t row, std::int32_t height) {
    record("setRowHeight(" + QString::number(row) + ", " + QString::number(height) + ")");
}

void RecordingReportWriter::setCellText(std::int32_t row, std::int32_t column, const QString& text) {
    record("setCellText(" + cell(row, column) + ", " + quoted(text) + ")");
}

void RecordingReportWriter::setNumberFormat(std::int32_t row, std::int32_t column, const QString& format) {
    record("setNumberFormat(" + cell(row, column) + ", " + quoted(format) + ")");
}

void RecordingReportWriter::merge(const CellRect& rect) {
    record("merge(" + range(rect) + ")");
}

void RecordingReportWriter::setBold(const CellRect& rect) {
    record("setBold(" + range(rect) + ")");
}

void RecordingReportWriter::setFontSize(const CellRect& rect, std::int32_t points) {
    record("setFontSize(" + range(rect) + ", " + QString::number(points) + ")");
}

void RecordingReportWriter::setRowFontSize(std::int32_t row, std::int32_t points) {
    record("setRowFontSize(" + QString::number(row) + ", " + QString::number(points) + ")");
}

void RecordingReportWriter::setHorizontalAlignment(const CellRect& rect, HorizontalAlign align) {
    record("setHorizontalAlignment(" + range(rect) + ", " + alignText(align) + ")");
}

void RecordingReportWriter::setVerticalAlignment(const CellRect& rect, VerticalAlign align) {
    record("setVerticalAlignment(" + range(rect) + ", " + alignText(align) + ")");
}

void RecordingReportWriter::setWrapText(const CellRect& rect) {
    record("setWrapText(" + range(rect) + ")");
}

void RecordingReportWriter::drawBorders(const CellRect& rect) {
    record("drawBorders(" + range(rect) + ")");
}

void RecordingReportWriter::setPageSetup(const PageSetup& page) {
    record("setPageSetup(" + pageText(page) + ")");
}

void RecordingReportWriter::show() {
    record(QStringLiteral("show()"));
}

void RecordingReportWriter::quit() {
    record(QStringLiteral("quit()"));
}

} // namespace reports
