#include "CsvWriter.h"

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

QByteArray field(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r')) {
        return bytes;
    }
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

QByteArray row(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += field(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

QByteArray csvHeader() {
    return "\xEF\xBB\xBF" +
           row({QStringLiteral("ФИО"), QStringLiteral("Дата рож."), QStringLiteral("Е-Mail 1"),
                QStringLiteral("Е-Mail 2"), QStringLiteral("Е-Mail 3"), QStringLiteral("Телефон 1"),
                QStringLiteral("Телефон 2"), QStringLiteral("Телефон 3"), QStringLiteral("Почтовый адрес")});
}

QByteArray csvRow(const store::ContactValues& values) {
    const QString date = values.dataRojd.isValid() ? shownDate(values.dataRojd) : QString();
    return row({values.fio, date, values.mail1, values.mail2, values.mail3, values.tel1, values.tel2, values.tel3,
                values.adrLines.join(QLatin1Char('\n'))});
}

} // namespace interchange
