/*
 * Recognises LibreOffice desktop entries by their id or by the program named first in their Exec
 * line. isLibreOfficeCalc also accepts a LibreOffice Exec line that carries --calc.
 */
#include "LibreOffice.h"

#include "ExecCommand.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace platform {
namespace {

bool hasCalcId(const DesktopEntry& entry) {
    static const QRegularExpression calcId(
        QStringLiteral("^(libreoffice[0-9.]*-calc|org\\.libreoffice\\.LibreOffice\\.calc)\\.desktop$"));
    return calcId.match(entry.id).hasMatch();
}

QStringList execWords(const DesktopEntry& entry) {
    // An Exec line that splitExec cannot parse gives no words, so only the id can match then.
    return splitExec(entry.exec).value_or(QStringList());
}

bool startsLibreOffice(const QStringList& words) {
    static const QRegularExpression program(QStringLiteral("^(soffice|libreoffice[0-9.]*)$"));
    // Only the file name is compared: "/usr/bin/soffice" and "libreoffice7.4" match, "soffice.bin"
    // does not.
    return !words.isEmpty() && program.match(QFileInfo(words.first()).fileName()).hasMatch();
}

} // namespace

bool isLibreOffice(const DesktopEntry& entry) {
    return hasCalcId(entry) || startsLibreOffice(execWords(entry));
}

bool isLibreOfficeCalc(const DesktopEntry& entry) {
    const QStringList words = execWords(entry);
    return hasCalcId(entry) || (startsLibreOffice(words) && words.contains(QStringLiteral("--calc")));
}

} // namespace platform
