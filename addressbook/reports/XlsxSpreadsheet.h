#pragma once

#include "Automation.h"

#include <QDir>
#include <QString>

namespace platform {
class Launcher;
}

namespace reports {

// The spreadsheet application on Linux: builds the workbook from the report calls and, when the report
// makes it visible, writes it as Отчёт.xlsx into a new folder under `tempRoot` that only the user can
// read, and opens it with the user's default application for .xlsx files through `opener`.
// The file is left for that application; nothing is written for a report that quits.
class XlsxSpreadsheetFactory : public SpreadsheetFactory {
public:
    explicit XlsxSpreadsheetFactory(platform::Launcher& opener, QString tempRoot = QDir::tempPath());
    std::unique_ptr<Automation> CreateApplication(const QString& progId) override;

private:
    platform::Launcher& opener_;
    QString tempRoot_;
};

} // namespace reports
