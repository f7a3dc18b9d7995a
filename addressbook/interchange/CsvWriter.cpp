#include "CsvWriter.h"

#include "DateCoding.h"
#include "Utf8Text.h"

#include <algorithm>
#include <initializer_list>

namespace interchange {
namespace {

// DD.MM.YYYY written digit by digit: a date format goes through the locale's machinery at every row.
QString shownDate(const QDate& date) {
    const auto digits = [](int value, int width) {
        return QString::number(value).rightJustified(width, QLatin1Char('0'));
    };
    return digits(date.day(), 2) + QLatin1Char('.') + digits(date.month(), 2) + QLatin1Char('.') +
           digits(date.year(), 4);
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
void appendFieldBytes(QByteArray& line, const QByteArray& bytes) {
    const bool plain =
        std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; });
    if (plain) {
        line += bytes;
        return;
    }
    line += '"';
    for (const char c : bytes) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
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
    line += "\r\n";
    return line;
}

} // namespace

QByteArray csvHeader() {
    const QStringList names{QStringLiteral("ФИО"),       QStringLiteral("Дата рож."), QStringLiteral("Е-Mail 1"),
                            QStringLiteral("Е-Mail 2"),  QStringLiteral("Е-Mail 3"),  QStringLiteral("Телефон 1"),
                            QStringLiteral("Телефон 2"), QStringLiteral("Телефон 3"), QStringLiteral("Почтовый адрес")};
    return "\xEF\xBB\xBF" +
           row({&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6], &names[7], &names[8]});
}

QByteArray csvRow(const store::ContactValues& values) {
    const QString date = values.dataRojd.isValid() ? shownDate(values.dataRojd) : QString();
    const QString address = values.adrLines.join(QLatin1Char('\n'));
    return row({&values.fio, &date, &values.mail1, &values.mail2, &values.mail3, &values.tel1, &values.tel2,
                &values.tel3, &address});
}

QByteArray csvRowOfRecord(const contacts::ContactRecord& record) {
    QByteArray line;
    line.reserve(512);
    // Each field goes into the line as UTF-8 and is quoted afterwards in the rare case it needs it.
    const auto add = [&line](std::string_view bytes) {
        const qsizetype start = line.size();
        appendUtf8(line, bytes);
        const auto special = [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; };
        if (std::any_of(line.cbegin() + start, line.cend(), special)) {
            const QByteArray text = line.sliced(start);
            line.truncate(start);
            appendFieldBytes(line, text);
        }
    };
    add(record.FIO);
    line += ',';
    const QDate date = store::fieldDateFromNumber(record.DataRojd).date;
    if (date.isValid()) {
        appendDigits(line, date.day(), 2);
        line += '.';
        appendDigits(line, date.month(), 2);
        line += '.';
        appendDigits(line, date.year(), 4);
    }
    for (const std::string* text :
         {&record.Mail1, &record.Mail2, &record.Mail3, &record.Tel1, &record.Tel2, &record.Tel3}) {
        line += ',';
        add(*text);
    }
    line += ',';
    add(addressText(record.Adr));
    line += "\r\n";
    return line;
}

} // namespace interchange
