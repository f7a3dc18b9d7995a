#include "CsvWriter.h"

namespace interchange {
namespace {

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
    const QString date = values.dataRojd.isValid() ? values.dataRojd.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return row({values.fio, date, values.mail1, values.mail2, values.mail3, values.tel1, values.tel2, values.tel3,
                values.adrLines.join(QLatin1Char('\n'))});
}

} // namespace interchange
