#include "ReportLayout.h"

#include "CellAddress.h"

#include <Cp1251.h>
#include <DateNumber.h>
#include <TZapis.h>

#include <QLocale>

#include <algorithm>
#include <array>

namespace reports {
namespace {

constexpr std::int32_t kWorksheetTemplate = -4167; // xlWBATWorksheet: a workbook of one worksheet
constexpr std::int32_t kAlignLeft = 2;
constexpr std::int32_t kAlignCentre = 3;
constexpr std::int32_t kAlignMiddle = 2;
constexpr std::int32_t kLineContinuous = 1;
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

QString text(const std::string& bytes) {
    return QString::fromStdU16String(contacts::fromCp1251(bytes));
}

std::unique_ptr<Automation> range(Automation& sheet, const QString& address) {
    return sheet.get(QStringLiteral("Range"), {address});
}

void setColumnWidths(Automation& excel) {
    auto columns = excel.get(QStringLiteral("Workbooks"), {1})
                       ->get(QStringLiteral("WorkSheets"), {kSheetName})
                       ->Function(QStringLiteral("Columns"));
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        columns->get(QStringLiteral("Columns"), {column})
            ->set(QStringLiteral("ColumnWidth"), kColumnWidths[static_cast<std::size_t>(column - 1)]);
    }
}

void formatHeader(Automation& sheet) {
    range(sheet, "A1:E1")->procedure(QStringLiteral("Merge"));
    range(sheet, "A2:E2")->procedure(QStringLiteral("Merge"));
    range(sheet, "A1:E4")->Function(QStringLiteral("Font"))->set(QStringLiteral("Bold"), Bool(true));
    range(sheet, "A1:E2")->Function(QStringLiteral("Font"))->set(QStringLiteral("Size"), 14);
    range(sheet, "A4:E4")->Function(QStringLiteral("Font"))->set(QStringLiteral("Size"), 12);
    sheet.get(QStringLiteral("Rows"), {kHeadRow})->set(QStringLiteral("RowHeight"), 40);
    range(sheet, "A1:E4")->set(QStringLiteral("HorizontalAlignment"), kAlignCentre);
    range(sheet, "A1:E4")->set(QStringLiteral("VerticalAlignment"), kAlignMiddle);
}

void writeHeaderValues(Automation& sheet, const QString& secondLine) {
    sheet.put(QStringLiteral("Cells"), {1, kColumnA}, kSheetName);
    sheet.put(QStringLiteral("Cells"), {2, kColumnA}, secondLine);
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        sheet.put(QStringLiteral("Cells"), {kHeadRow, column}, kColumnHeads[static_cast<std::size_t>(column - 1)]);
    }
}

// Writes the non-empty fields one per row from `firstRow` down, without gaps; returns how many there were.
std::int32_t writeFilled(Automation& sheet, std::int32_t firstRow, std::int32_t column,
                         const std::array<const std::string*, 3>& fields) {
    std::int32_t filled = 0;
    for (const std::string* field : fields) {
        if (!field->empty()) {
            sheet.put(QStringLiteral("Cells"), {firstRow + filled, column}, text(*field));
            ++filled;
        }
    }
    return filled;
}

void setTextFormat(Automation& sheet, std::int32_t row, std::int32_t column) {
    sheet.get(QStringLiteral("Cells"), {row, column})->set(QStringLiteral("NumberFormat"), QStringLiteral("@"));
}

void merge(Automation& sheet, std::int32_t column, std::int32_t firstRow, std::int32_t lastRow) {
    range(sheet, rangeName(column, firstRow, column, lastRow))->procedure(QStringLiteral("Merge"));
}

// Each merged range starts at its column's last value, so no merge ever covers two values.
void mergeBlock(Automation& sheet, std::int32_t s, std::int32_t l, std::int32_t mails, std::int32_t phones) {
    merge(sheet, kColumnA, s, l);
    merge(sheet, kColumnB, s, l);
    merge(sheet, kColumnE, s, l);
    merge(sheet, kColumnD, s + std::max(phones, 1) - 1, l);
    merge(sheet, kColumnC, s + std::max(mails, 1) - 1, l);
}

void formatBlock(Automation& sheet, std::int32_t s, std::int32_t l) {
    range(sheet, rangeName(kColumnA, s, kColumnA, l))->set(QStringLiteral("HorizontalAlignment"), kAlignLeft);
    range(sheet, rangeName(kColumnA, s, kColumnA, l))->set(QStringLiteral("WrapText"), Bool(true));
    range(sheet, rangeName(kColumnA, s, kColumnE, l))->set(QStringLiteral("VerticalAlignment"), kAlignMiddle);
    range(sheet, rangeName(kColumnB, s, kColumnE, l))->set(QStringLiteral("HorizontalAlignment"), kAlignCentre);
    range(sheet, rangeName(kColumnE, s, kColumnE, l))->set(QStringLiteral("WrapText"), Bool(true));
}

void setPage(Automation& sheet, const QString& member, const Value& value) {
    sheet.Function(QStringLiteral("PageSetup"))->set(member, value);
}

} // namespace

ReportSheet writeReportHeader(SpreadsheetFactory& factory, const QString& secondLine) {
    ReportSheet report;
    report.excel = factory.createApplication(QStringLiteral("Excel.Application"));
    Automation& excel = *report.excel;
    excel.Function(QStringLiteral("Workbooks"))->Function(QStringLiteral("Add"), {kWorksheetTemplate});
    excel.get(QStringLiteral("Workbooks"), {1})
        ->get(QStringLiteral("WorkSheets"), {1})
        ->set(QStringLiteral("Name"), kSheetName);
    setColumnWidths(excel);
    report.sheet = excel.get(QStringLiteral("Workbooks"), {1})->get(QStringLiteral("WorkSheets"), {kSheetName});
    formatHeader(*report.sheet);
    writeHeaderValues(*report.sheet, secondLine);
    return report;
}

std::int32_t writeZapisBlock(Automation& sheet, const contacts::TZapis& zapis, std::int32_t firstRow,
                             const BlockOptions& options) {
    const std::int32_t s = firstRow;
    sheet.get(QStringLiteral("Rows"), {s})->Function(QStringLiteral("Font"))->set(QStringLiteral("Size"), 10);
    sheet.put(QStringLiteral("Cells"), {s, kColumnA}, text(zapis.FIO));
    sheet.put(QStringLiteral("Cells"), {s, kColumnB}, shortDateOfNumber(zapis.DataRojd));
    const std::int32_t mails = writeFilled(sheet, s, kColumnC, {&zapis.Mail1, &zapis.Mail2, &zapis.Mail3});
    if (options.textFormatFirstPhoneAndAddress) {
        setTextFormat(sheet, s, kColumnD);
    }
    const std::int32_t phones = writeFilled(sheet, s, kColumnD, {&zapis.Tel1, &zapis.Tel2, &zapis.Tel3});
    if (options.textFormatFirstPhoneAndAddress) {
        setTextFormat(sheet, s, kColumnE);
    }
    sheet.put(QStringLiteral("Cells"), {s, kColumnE}, text(zapis.Adr));
    if (options.afterValues) {
        options.afterValues();
    }
    const std::int32_t l = s + std::max({mails, phones, 1}) - 1;
    if (l > s) {
        mergeBlock(sheet, s, l, mails, phones);
    }
    formatBlock(sheet, s, l);
    if (options.drawFrame) {
        drawFrame(sheet, l);
    }
    return l;
}

void drawFrame(Automation& sheet, std::int32_t lastRow) {
    range(sheet, rangeName(kColumnA, kHeadRow, kColumnE, lastRow))
        ->Function(QStringLiteral("Borders"))
        ->set(QStringLiteral("LineStyle"), kLineContinuous);
}

void applyPageSetup(Automation& sheet, std::int32_t pagesTall) {
    setPage(sheet, QStringLiteral("Zoom"), Bool(false));
    setPage(sheet, QStringLiteral("LeftMargin"), 1);
    setPage(sheet, QStringLiteral("RightMargin"), 1);
    setPage(sheet, QStringLiteral("TopMargin"), 1);
    setPage(sheet, QStringLiteral("BottomMargin"), 1);
    setPage(sheet, QStringLiteral("FitToPagesWide"), 1);
    setPage(sheet, QStringLiteral("FitToPagesTall"), pagesTall);
}

QString shortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString shortDateOfNumber(double dateNumber) {
    const auto civil = contacts::civilFromDateNumber(dateNumber);
    if (!civil) {
        return {};
    }
    return shortDate(QDate(civil->year, civil->month, civil->day));
}

} // namespace reports
