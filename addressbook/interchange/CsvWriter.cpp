/*
 * Builds CSV bytes: a header row, then one row per contact. A row can come from editable values as
 * text, or straight from a stored record's bytes through a byte cursor. The two paths must give
 * the same row for the same contact, so their field order, date form and quoting match the
 * header's nine columns.
 */
#include "CsvWriter.h"

#include "DateCoding.h"
#include "Utf8Text.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace interchange {
namespace {

// DD.MM.YYYY written digit by digit: a date format goes through the locale's machinery at every row.
QString shownDate(const QDate& date) {
    const auto digits = [](int value, int width) {
        return QString::number(value).rightJustified(width, QLatin1Char('0'));
    };
    // For example, 5 March 987 gives "05.03.0987". A year above 9999 is written whole, not cut to
    // four digits.
    return digits(date.day(), 2) + QLatin1Char('.') + digits(date.month(), 2) + QLatin1Char('.') +
           digits(date.year(), 4);
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
void appendFieldBytes(QByteArray& line, const QByteArray& bytes) {
    // The check runs on UTF-8 bytes. This works because no byte of a multibyte character equals a
    // comma, quote, CR or LF.
    const bool plain =
        std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; });
    if (plain) {
        line += bytes;
        return;
    }
    // For example, a"b becomes "a""b".
    line += '"';
    for (const char c : bytes) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

// DD.MM.YYYY; nothing for no date.
void putDate(ByteCursor& out, const std::optional<contacts::CivilDate>& date) {
    // With no date nothing is written, so the field stays empty between its commas.
    if (!date) {
        return;
    }
    putDigits(out, date->day, 2);
    out.put('.');
    putDigits(out, date->month, 2);
    out.put('.');
    putDigits(out, date->year, 4);
}

void appendField(QByteArray& line, const QString& text) {
    appendFieldBytes(line, text.toUtf8());
}

QByteArray row(std::initializer_list<const QString*> fields) {
    QByteArray line;
    line.reserve(256);
    bool first = true;
    for (const QString* text : fields) {
        if (!first) {
            line += ',';
        }
        first = false;
        appendField(line, *text);
    }
    // Commas go only between fields, and every row, the header included, ends in CR LF.
    line += "\r\n";
    return line;
}

} // namespace

QByteArray csvHeader() {
    const QStringList names{QStringLiteral("ФИО"),       QStringLiteral("Дата рож."), QStringLiteral("Е-Mail 1"),
                            QStringLiteral("Е-Mail 2"),  QStringLiteral("Е-Mail 3"),  QStringLiteral("Телефон 1"),
                            QStringLiteral("Телефон 2"), QStringLiteral("Телефон 3"), QStringLiteral("Почтовый адрес")};
    // The byte order mark is put only before the header, never before a data row.
    return "\xEF\xBB\xBF" +
           row({&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6], &names[7], &names[8]});
}

QByteArray csvRow(const store::ContactValues& values) {
    // An invalid date gives an empty field, as putDate does for no date.
    const QString date = values.dataRojd.isValid() ? shownDate(values.dataRojd) : QString();
    // The joined lines contain a line break, so an address of two or more lines is always quoted.
    const QString address = values.adrLines.join(QLatin1Char('\n'));
    return row({&values.fio, &date, &values.mail1, &values.mail2, &values.mail3, &values.tel1, &values.tel2,
                &values.tel3, &address});
}

QByteArray csvRowOfRecord(const contacts::ContactRecord& record) {
    QByteArray line;
    appendCsvRowOfRecord(line, contacts::viewRecord(record));
    return line;
}

void appendCsvRowOfRecord(QByteArray& out, const contacts::RecordView& record) {
    // The record's last line break is dropped, so the field ends like the joined lines of csvRow.
    const std::string_view address = withoutLastBreak(record.Adr);
    const std::size_t textBytes = record.FIO.size() + address.size() + record.Mail1.size() + record.Mail2.size() +
                                  record.Mail3.size() + record.Tel1.size() + record.Tel2.size() + record.Tel3.size();
    // Each field's room for its UTF-8 with its quotes doubled, its own quotes, the date and the commas.
    ByteCursor line(out, utf8Room(textBytes) * 2 + 9 * 2 + 64);
    // The fields follow the header's column order: name, date, three e-mails, three phones, then
    // the address.
    putCsvField(line, record.FIO, false);
    line.put(',');
    putDate(line, store::shownCivilDate(record.DataRojd));
    for (const std::string_view text :
         {record.Mail1, record.Mail2, record.Mail3, record.Tel1, record.Tel2, record.Tel3}) {
        line.put(',');
        putCsvField(line, text, false);
    }
    line.put(',');
    putCsvField(line, address, true);
    line.put(std::string_view("\r\n"));
}

} // namespace interchange
