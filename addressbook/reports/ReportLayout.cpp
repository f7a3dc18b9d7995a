/*
 * Lays out the contact report through ReportWriter: a title area in rows 1 to 4 with column
 * widths, merged title lines and centred bold heads, then one block per contact from a given row.
 * A block puts up to three mails in column C and three phones in column D one per row, is as tall
 * as the longest list, and merges the other columns down the block.
 */
#include "ReportLayout.h"

#include <ContactRecord.h>
#include <Cp1251.h>
#include <DateNumber.h>

#include <QLocale>

#include <algorithm>
#include <array>

namespace reports {
namespace {

constexpr std::int32_t kColumnA = 1;
constexpr std::int32_t kColumnB = 2;
constexpr std::int32_t kColumnC = 3;
constexpr std::int32_t kColumnD = 4;
constexpr std::int32_t kColumnE = 5;
constexpr std::int32_t kHeadRow = 4;

const QString kSheetName = QStringLiteral("Отчёт");
constexpr std::array<std::int32_t, 5> kColumnWidths = {25, 10, 30, 20, 25};
const std::array<QString, 5> kColumnHeads = {QStringLiteral("ФИО"), QStringLiteral("Дата рож."),
                                             QStringLiteral("Е-Mail"), QStringLiteral("Телефон"),
                                             QStringLiteral("Почтовый адрес")};

// Record fields are CP1251 bytes, converted to a QString through UTF-16.
QString text(const std::string& bytes) {
    return QString::fromStdU16String(contacts::fromCp1251(bytes));
}

// Rows first, as CellRect takes them, from columns A..E in the order the sheet names them.
CellRect columns(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow) {
    return CellRect{firstRow, firstColumn, lastRow, lastColumn};
}

void setColumnWidths(ReportWriter& writer) {
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        writer.setColumnWidth(column, kColumnWidths[static_cast<std::size_t>(column - 1)]);
    }
}

void formatHeader(ReportWriter& writer) {
    // Rows 1 and 2 each become one cell spanning A..E; row 3 stays empty between the title and the
    // heads but still lies inside the bold and centred ranges.
    writer.merge(columns(kColumnA, 1, kColumnE, 1));
    writer.merge(columns(kColumnA, 2, kColumnE, 2));
    writer.setBold(columns(kColumnA, 1, kColumnE, kHeadRow));
    writer.setFontSize(columns(kColumnA, 1, kColumnE, 2), 14);
    writer.setFontSize(columns(kColumnA, kHeadRow, kColumnE, kHeadRow), 12);
    writer.setRowHeight(kHeadRow, 40);
    writer.setHorizontalAlignment(columns(kColumnA, 1, kColumnE, kHeadRow), HorizontalAlign::Centre);
    writer.setVerticalAlignment(columns(kColumnA, 1, kColumnE, kHeadRow), VerticalAlign::Centre);
}

void writeHeaderValues(ReportWriter& writer, const QString& secondLine) {
    // The title and second line go into column A, the top-left cell of each merged row.
    writer.setCellText(1, kColumnA, kSheetName);
    writer.setCellText(2, kColumnA, secondLine);
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        writer.setCellText(kHeadRow, column, kColumnHeads[static_cast<std::size_t>(column - 1)]);
    }
}

// Writes the non-empty fields one per row from `firstRow` down, without gaps; returns how many there were.
std::int32_t writeFilled(ReportWriter& writer, std::int32_t firstRow, std::int32_t column,
                         const std::array<const std::string*, 3>& fields) {
    std::int32_t filled = 0;
    for (const std::string* field : fields) {
        // Empty fields are skipped without leaving a row, so with Mail1 empty and Mail2, Mail3 set
        // the mails fill rows s and s+1.
        if (!field->empty()) {
            writer.setCellText(firstRow + filled, column, text(*field));
            ++filled;
        }
    }
    return filled;
}

void mergeColumn(ReportWriter& writer, std::int32_t column, std::int32_t firstRow, std::int32_t lastRow) {
    writer.merge(columns(column, firstRow, column, lastRow));
}

// Each merged range starts at its column's last value, so no merge ever covers two values.
void mergeBlock(ReportWriter& writer, std::int32_t s, std::int32_t l, std::int32_t mails, std::int32_t phones) {
    mergeColumn(writer, kColumnA, s, l);
    mergeColumn(writer, kColumnB, s, l);
    mergeColumn(writer, kColumnE, s, l);
    // With no phones or mails the column still counts one row, so its empty first cell is merged
    // down to the block's last row.
    mergeColumn(writer, kColumnD, s + std::max(phones, 1) - 1, l);
    mergeColumn(writer, kColumnC, s + std::max(mails, 1) - 1, l);
}

void formatBlock(ReportWriter& writer, std::int32_t s, std::int32_t l) {
    writer.setHorizontalAlignment(columns(kColumnA, s, kColumnA, l), HorizontalAlign::Left);
    writer.setWrapText(columns(kColumnA, s, kColumnA, l));
    writer.setVerticalAlignment(columns(kColumnA, s, kColumnE, l), VerticalAlign::Centre);
    writer.setHorizontalAlignment(columns(kColumnB, s, kColumnE, l), HorizontalAlign::Centre);
    writer.setWrapText(columns(kColumnE, s, kColumnE, l));
}

} // namespace

void writeReportHeader(ReportWriter& writer, const QString& secondLine) {
    writer.startWorkbook(kSheetName);
    setColumnWidths(writer);
    formatHeader(writer);
    writeHeaderValues(writer, secondLine);
}

std::int32_t writeContactBlock(ReportWriter& writer, const contacts::ContactRecord& record, std::int32_t firstRow,
                               const BlockOptions& options) {
    const std::int32_t s = firstRow;
    writer.setRowFontSize(s, 10);
    writer.setCellText(s, kColumnA, text(record.FIO));
    writer.setCellText(s, kColumnB, shortDateOfNumber(record.DataRojd));
    const std::int32_t mails = writeFilled(writer, s, kColumnC, {&record.Mail1, &record.Mail2, &record.Mail3});
    // The text format "@" is set on the first phone and address cells before their values are
    // written.
    if (options.textFormatFirstPhoneAndAddress) {
        writer.setNumberFormat(s, kColumnD, QStringLiteral("@"));
    }
    const std::int32_t phones = writeFilled(writer, s, kColumnD, {&record.Tel1, &record.Tel2, &record.Tel3});
    if (options.textFormatFirstPhoneAndAddress) {
        writer.setNumberFormat(s, kColumnE, QStringLiteral("@"));
    }
    writer.setCellText(s, kColumnE, text(record.Adr));
    // The hook runs after all values are in and before any merging or formatting.
    if (options.afterValues) {
        options.afterValues();
    }
    // From row 5 with two mails and three phones, l is 7, so A, B and E merge over rows 5 to 7, C
    // over C6:C7 and D over D7:D7.
    const std::int32_t l = s + std::max({mails, phones, 1}) - 1;
    if (l > s) {
        mergeBlock(writer, s, l, mails, phones);
    }
    formatBlock(writer, s, l);
    if (options.drawFrame) {
        // The frame runs from the head row down to this block's end, so each call boxes the whole
        // table so far.
        drawFrame(writer, l);
    }
    return l;
}

void drawFrame(ReportWriter& writer, std::int32_t lastRow) {
    writer.drawBorders(columns(kColumnA, kHeadRow, kColumnE, lastRow));
}

void applyPageSetup(ReportWriter& writer, std::int32_t pagesTall) {
    PageSetup page;
    // The sheet is scaled to one page wide and pagesTall pages tall.
    page.fitToPages = true;
    page.leftMargin = 1;
    page.rightMargin = 1;
    page.topMargin = 1;
    page.bottomMargin = 1;
    page.pagesWide = 1;
    page.pagesTall = pagesTall;
    writer.setPageSetup(page);
}

QString shortDate(const QDate& date) {
    // Uses the short date format of the default QLocale.
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString shortDateOfNumber(double dateNumber) {
    const auto civil = contacts::civilFromDateNumber(dateNumber);
    // A date number civilFromDateNumber cannot convert gives an empty cell text.
    if (!civil) {
        return {};
    }
    return shortDate(QDate(civil->year, civil->month, civil->day));
}

} // namespace reports
