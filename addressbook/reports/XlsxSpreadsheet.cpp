#include "XlsxSpreadsheet.h"

#include "XlsxApplication.h"
#include "XlsxFile.h"

#include <Launcher.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reports {
namespace {

const QString kReportFileName = QStringLiteral("Отчёт.xlsx");

// The file exists with owner-only rights before the writer fills it, so its content is never readable
// by others, whatever the umask.
void CreatePrivateFile(const QString& path) {
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw SpreadsheetError("the report file could not be created");
    }
    ::close(fd);
}

void ShowSheetFile(const SheetModel& sheet, platform::Launcher& opener, const QString& tempRoot) {
    QTemporaryDir folder(tempRoot + QStringLiteral("/vellumar-report-XXXXXX")); // created with mode 0700
    if (!folder.isValid()) {
        throw SpreadsheetError("no private folder for the report: " + folder.errorString().toStdString());
    }
    const QString path = folder.filePath(kReportFileName);
    CreatePrivateFile(path);
    WriteXlsxFile(sheet, path, folder.path());
    if (!opener.OpenUrl(QUrl::fromLocalFile(path))) {
        throw SpreadsheetError("no application opened the report");
    }
    folder.setAutoRemove(false); // the spreadsheet application reads it after we are done
}

} // namespace

XlsxSpreadsheetFactory::XlsxSpreadsheetFactory(platform::Launcher& opener, QString tempRoot)
    : opener_(opener), tempRoot_(std::move(tempRoot)) {}

std::unique_ptr<Automation> XlsxSpreadsheetFactory::CreateApplication(const QString& progId) {
    if (progId.compare(QStringLiteral("Excel.Application"), Qt::CaseInsensitive) != 0) {
        throw SpreadsheetError(("no spreadsheet application for " + progId).toStdString());
    }
    return CreateXlsxApplication([this](const SheetModel& sheet) { ShowSheetFile(sheet, opener_, tempRoot_); });
}

} // namespace reports
