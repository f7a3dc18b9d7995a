/*
 * Turns report values and argument lists into the text used in call records and error messages,
 * and builds ReportNotWritten from a system error number.
 */
#include "Automation.h"

#include <QStringList>

#include <cstring>

namespace reports {

ReportNotWritten::ReportNotWritten(int errorNumber)
    : SpreadsheetError(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

QString valueText(const Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return QString::number(*number);
    }
    if (const auto* flag = std::get_if<AutoBool>(&value)) {
        return *flag == AutoBool::False ? QStringLiteral("false") : QStringLiteral("true");
    }
    // Any other value is the string alternative, written between double quotes.
    return QLatin1Char('"') + std::get<QString>(value) + QLatin1Char('"');
}

QString argsText(const Args& args) {
    QStringList parts;
    for (const Value& arg : args) {
        parts.append(valueText(arg));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace reports
