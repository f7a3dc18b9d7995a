/*
 * Opens an .xlsx file in the application that findApplication picks. workbookCommand builds the
 * command, findProgram resolves its program, and the program is started detached. Any step that
 * finds nothing ends in false.
 */
#include "SpreadsheetOpener.h"

#include "ApplicationLookup.h"
#include "LibreOffice.h"
#include "SpreadsheetApp.h"

#include <QProcess>

namespace platform {
namespace {

class XdgSpreadsheetOpener : public SpreadsheetOpener {
public:
    bool openWorkbook(const QString& path) override {
        const std::optional<DesktopEntry> entry = findApplication(spreadsheetMimeType(), XdgFolders::fromEnvironment());
        if (!entry) {
            return false;
        }
        const std::optional<LaunchCommand> command = workbookCommand(*entry, path);
        if (!command) {
            return false;
        }
        const QString program = findProgram(command->program);
        // An empty result from findProgram means the program was not found, and nothing is
        // started.
        return !program.isEmpty() && QProcess::startDetached(program, command->arguments);
    }
};

} // namespace

std::unique_ptr<SpreadsheetOpener> createSpreadsheetOpener() {
    return std::make_unique<XdgSpreadsheetOpener>();
}

std::optional<LaunchCommand> workbookCommand(const DesktopEntry& entry, const QString& path) {
    // Tested with isLibreOffice, so every LibreOffice entry gets -n, not only Calc's.
    const QStringList asTemplate = isLibreOffice(entry) ? QStringList{QStringLiteral("-n")} : QStringList();
    return commandForFile(entry, path, asTemplate);
}

} // namespace platform
