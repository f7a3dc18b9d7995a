#pragma once

#include "Automation.h"

#include <QString>

namespace platform {
class Launcher;
}

namespace reports {

// The spreadsheet application on Linux: builds the workbook from the report calls and, when the report
// makes it visible, writes it as Отчёт.xlsx into a new folder under `tempRoot` that only the user can
// read, and opens it with the user's default application for .xlsx files through `opener`. An empty
// `tempRoot` is the system's temporary folder as named at the time of each report. The file is left
// for that application, and folders earlier reports left are cleared away; nothing is written for a
// report that quits. ReportNotWritten when the file cannot be written.
class XlsxSpreadsheetFactory : public SpreadsheetFactory {
public:
    explicit XlsxSpreadsheetFactory(platform::Launcher& opener, QString tempRoot = {});
    std::unique_ptr<Automation> createApplication(const QString& progId) override;

private:
    platform::Launcher& opener_;
    QString tempRoot_;
};

} // namespace reports
