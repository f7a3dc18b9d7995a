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

QString Text(const std::string& bytes) {
    return QString::fromStdU16String(contacts::FromCp1251(bytes));
}

std::unique_ptr<Automation> Range(Automation& sheet, const QString& address) {
    return sheet.Get(QStringLiteral("Range"), {address});
}

void SetColumnWidths(Automation& excel) {
    auto columns = excel.Get(QStringLiteral("Workbooks"), {1})
                       ->Get(QStringLiteral("WorkSheets"), {kSheetName})
                       ->Function(QStringLiteral("Columns"));
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        columns->Get(QStringLiteral("Columns"), {column})
            ->Set(QStringLiteral("ColumnWidth"), kColumnWidths[static_cast<std::size_t>(column - 1)]);
    }
}

void FormatHeader(Automation& sheet) {
    Range(sheet, "A1:E1")->Procedure(QStringLiteral("Merge"));
    Range(sheet, "A2:E2")->Procedure(QStringLiteral("Merge"));
    Range(sheet, "A1:E4")->Function(QStringLiteral("Font"))->Set(QStringLiteral("Bold"), Bool(true));
    Range(sheet, "A1:E2")->Function(QStringLiteral("Font"))->Set(QStringLiteral("Size"), 14);
    Range(sheet, "A4:E4")->Function(QStringLiteral("Font"))->Set(QStringLiteral("Size"), 12);
    sheet.Get(QStringLiteral("Rows"), {kHeadRow})->Set(QStringLiteral("RowHeight"), 40);
    Range(sheet, "A1:E4")->Set(QStringLiteral("HorizontalAlignment"), kAlignCentre);
    Range(sheet, "A1:E4")->Set(QStringLiteral("VerticalAlignment"), kAlignMiddle);
}

void WriteHeaderValues(Automation& sheet, const QString& secondLine) {
    sheet.Put(QStringLiteral("Cells"), {1, kColumnA}, kSheetName);
    sheet.Put(QStringLiteral("Cells"), {2, kColumnA}, secondLine);
    for (std::int32_t column = kColumnA; column <= kColumnE; ++column) {
        sheet.Put(QStringLiteral("Cells"), {kHeadRow, column}, kColumnHeads[static_cast<std::size_t>(column - 1)]);
    }
}

// Writes the non-empty fields one per row from `firstRow` down, without gaps; returns how many there were.
std::int32_t WriteFilled(Automation& sheet, std::int32_t firstRow, std::int32_t column,
                         const std::array<const std::string*, 3>& fields) {
    std::int32_t filled = 0;
    for (const std::string* field : fields) {
        if (!field->empty()) {
            sheet.Put(QStringLiteral("Cells"), {firstRow + filled, column}, Text(*field));
            ++filled;
        }
    }
    return filled;
}

void SetTextFormat(Automation& sheet, std::int32_t row, std::int32_t column) {
    sheet.Get(QStringLiteral("Cells"), {row, column})->Set(QStringLiteral("NumberFormat"), QStringLiteral("@"));
}

void Merge(Automation& sheet, std::int32_t column, std::int32_t firstRow, std::int32_t lastRow) {
    Range(sheet, RangeName(column, firstRow, column, lastRow))->Procedure(QStringLiteral("Merge"));
}

// Each merged range starts at its column's last value, so no merge ever covers two values.
void MergeBlock(Automation& sheet, std::int32_t s, std::int32_t l, std::int32_t mails, std::int32_t phones) {
    Merge(sheet, kColumnA, s, l);
    Merge(sheet, kColumnB, s, l);
    Merge(sheet, kColumnE, s, l);
    Merge(sheet, kColumnD, s + std::max(phones, 1) - 1, l);
    Merge(sheet, kColumnC, s + std::max(mails, 1) - 1, l);
}

void FormatBlock(Automation& sheet, std::int32_t s, std::int32_t l) {
    Range(sheet, RangeName(kColumnA, s, kColumnA, l))->Set(QStringLiteral("HorizontalAlignment"), kAlignLeft);
    Range(sheet, RangeName(kColumnA, s, kColumnA, l))->Set(QStringLiteral("WrapText"), Bool(true));
    Range(sheet, RangeName(kColumnA, s, kColumnE, l))->Set(QStringLiteral("VerticalAlignment"), kAlignMiddle);
    Range(sheet, RangeName(kColumnB, s, kColumnE, l))->Set(QStringLiteral("HorizontalAlignment"), kAlignCentre);
    Range(sheet, RangeName(kColumnE, s, kColumnE, l))->Set(QStringLiteral("WrapText"), Bool(true));
}

void SetPage(Automation& sheet, const QString& member, const Value& value) {
    sheet.Function(QStringLiteral("PageSetup"))->Set(member, value);
}

} // namespace

ReportSheet WriteReportHeader(SpreadsheetFactory& factory, const QString& secondLine) {
    ReportSheet report;
    report.excel = factory.CreateApplication(QStringLiteral("Excel.Application"));
    Automation& excel = *report.excel;
    excel.Function(QStringLiteral("Workbooks"))->Function(QStringLiteral("Add"), {kWorksheetTemplate});
    excel.Get(QStringLiteral("Workbooks"), {1})
        ->Get(QStringLiteral("WorkSheets"), {1})
        ->Set(QStringLiteral("Name"), kSheetName);
    SetColumnWidths(excel);
    report.sheet = excel.Get(QStringLiteral("Workbooks"), {1})->Get(QStringLiteral("WorkSheets"), {kSheetName});
    FormatHeader(*report.sheet);
    WriteHeaderValues(*report.sheet, secondLine);
    return report;
}

std::int32_t WriteZapisBlock(Automation& sheet, const contacts::TZapis& zapis, std::int32_t firstRow,
                             const BlockOptions& options) {
    const std::int32_t s = firstRow;
    sheet.Get(QStringLiteral("Rows"), {s})->Function(QStringLiteral("Font"))->Set(QStringLiteral("Size"), 10);
    sheet.Put(QStringLiteral("Cells"), {s, kColumnA}, Text(zapis.FIO));
    sheet.Put(QStringLiteral("Cells"), {s, kColumnB}, ShortDateOfNumber(zapis.DataRojd));
    const std::int32_t mails = WriteFilled(sheet, s, kColumnC, {&zapis.Mail1, &zapis.Mail2, &zapis.Mail3});
    if (options.textFormatFirstPhoneAndAddress) {
        SetTextFormat(sheet, s, kColumnD);
    }
    const std::int32_t phones = WriteFilled(sheet, s, kColumnD, {&zapis.Tel1, &zapis.Tel2, &zapis.Tel3});
    if (options.textFormatFirstPhoneAndAddress) {
        SetTextFormat(sheet, s, kColumnE);
    }
    sheet.Put(QStringLiteral("Cells"), {s, kColumnE}, Text(zapis.Adr));
    if (options.afterValues) {
        options.afterValues();
    }
    const std::int32_t l = s + std::max({mails, phones, 1}) - 1;
    if (l > s) {
        MergeBlock(sheet, s, l, mails, phones);
    }
    FormatBlock(sheet, s, l);
    if (options.drawFrame) {
        DrawFrame(sheet, l);
    }
    return l;
}

void DrawFrame(Automation& sheet, std::int32_t lastRow) {
    Range(sheet, RangeName(kColumnA, kHeadRow, kColumnE, lastRow))
        ->Function(QStringLiteral("Borders"))
        ->Set(QStringLiteral("LineStyle"), kLineContinuous);
}

void ApplyPageSetup(Automation& sheet, std::int32_t pagesTall) {
    SetPage(sheet, QStringLiteral("Zoom"), Bool(false));
    SetPage(sheet, QStringLiteral("LeftMargin"), 1);
    SetPage(sheet, QStringLiteral("RightMargin"), 1);
    SetPage(sheet, QStringLiteral("TopMargin"), 1);
    SetPage(sheet, QStringLiteral("BottomMargin"), 1);
    SetPage(sheet, QStringLiteral("FitToPagesWide"), 1);
    SetPage(sheet, QStringLiteral("FitToPagesTall"), pagesTall);
}

QString ShortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString ShortDateOfNumber(double dateNumber) {
    const auto civil = contacts::CivilFromDateNumber(dateNumber);
    if (!civil) {
        return {};
    }
    return ShortDate(QDate(civil->year, civil->month, civil->day));
}

} // namespace reports
