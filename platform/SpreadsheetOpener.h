#pragma once

#include "DesktopEntry.h"
#include "ExecCommand.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Hands a workbook file to the user's spreadsheet application.
class SpreadsheetOpener {
public:
    virtual ~SpreadsheetOpener() = default;
    // Opens the workbook at `path`, where the application allows as a new workbook not yet saved, so that
    // Save asks where to keep it. False when no application was found or it could not be started.
    virtual bool openWorkbook(const QString& path) = 0;
};

// The application findApplication chooses for .xlsx files, started with QProcess::startDetached and an
// argument list: no shell, no xdg-open.
std::unique_ptr<SpreadsheetOpener> createSpreadsheetOpener();

// The command that opens `path` with `entry`. LibreOffice gets -n before the file: it then opens the file
// as a template, a new untitled document whose Save asks for a name and folder instead of writing back
// into the temporary folder. Other applications have no common way to do that and open the file itself.
std::optional<LaunchCommand> workbookCommand(const DesktopEntry& entry, const QString& path);

} // namespace platform
