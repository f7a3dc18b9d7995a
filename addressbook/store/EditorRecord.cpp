/*
 * Maps the editor's values to a TZapis and back. Text is encoded through code page 1251, the
 * address goes between lines and one field, and the date goes between a QDate and a whole day
 * number.
 */
#include "EditorRecord.h"

#include "Cp1251.h"
#include "DateNumber.h"
#include "TextRules.h"

#include <vector>

namespace store {
namespace {

// An invalid date is stored as 0.0 rather than passed to the day-number conversion.
double DateNumber(const QDate& date) {
    if (!date.isValid()) {
        return 0.0;
    }
    return contacts::DateNumberFromCivil({date.year(), date.month(), date.day()});
}

// A null QDate results whenever the number has no civil date.
QDate DateFromNumber(double number) {
    const std::optional<contacts::CivilDate> civil = contacts::CivilFromDateNumber(number);
    return civil ? QDate(civil->year, civil->month, civil->day) : QDate();
}

} // namespace

// Goes through UTF-16, because the code-page functions work on std::u16string.
std::string ToBytes(const QString& text) {
    return contacts::ToCp1251(text.toStdU16String());
}

QString FromBytes(const std::string& bytes) {
    return QString::fromStdU16String(contacts::FromCp1251(bytes));
}

// The fields are encoded one by one, starting with FIO, so a Cp1251Error is raised at the first
// field that holds a character the code page cannot take. Nomer and Deleted keep their defaults.
contacts::TZapis ZapisFromValues(const editor::EditorValues& values) {
    contacts::TZapis zapis;
    zapis.FIO = ToBytes(values.fio);
    zapis.DataRojd = DateNumber(values.dataRojd);
    std::vector<std::string> lines;
    for (const QString& line : values.adrLines) {
        lines.push_back(ToBytes(line));
    }
    // AddressFromLines joins the encoded lines into the single stored address.
    zapis.Adr = contacts::AddressFromLines(lines);
    zapis.Mail1 = ToBytes(values.mail1);
    zapis.Mail2 = ToBytes(values.mail2);
    zapis.Mail3 = ToBytes(values.mail3);
    zapis.Tel1 = ToBytes(values.tel1);
    zapis.Tel2 = ToBytes(values.tel2);
    zapis.Tel3 = ToBytes(values.tel3);
    return zapis;
}

// Only the texts and the date are read; the address is split back into lines by AddressLines
// before each line is decoded.
editor::EditorValues ValuesFromZapis(const contacts::TZapis& zapis) {
    editor::EditorValues values;
    values.fio = FromBytes(zapis.FIO);
    values.tel1 = FromBytes(zapis.Tel1);
    values.tel2 = FromBytes(zapis.Tel2);
    values.tel3 = FromBytes(zapis.Tel3);
    values.mail1 = FromBytes(zapis.Mail1);
    values.mail2 = FromBytes(zapis.Mail2);
    values.mail3 = FromBytes(zapis.Mail3);
    values.dataRojd = DateFromNumber(zapis.DataRojd);
    for (const std::string& line : contacts::AddressLines(zapis.Adr)) {
        values.adrLines.append(FromBytes(line));
    }
    return values;
}

} // namespace store
