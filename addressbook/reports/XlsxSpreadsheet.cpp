#include "XlsxSpreadsheet.h"

#include "ReportFolder.h"
#include "XlsxApplication.h"
#include "XlsxFile.h"

#include <Launcher.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reports {
namespace {

// The file exists with owner-only rights before the writer fills it, so its content is never readable
// by others, whatever the umask.
void createPrivateFile(const QString& path) {
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw ReportNotWritten(errno);
    }
    ::close(fd);
}

// A report folder that goes again, with whatever was written into it, unless the report was handed on.
class FolderUntilShown {
public:
    explicit FolderUntilShown(QString path) : path_(std::move(path)) {}
    ~FolderUntilShown() {
        if (!kept_) {
            QDir(path_).removeRecursively();
        }
    }
    FolderUntilShown(const FolderUntilShown&) = delete;
    FolderUntilShown& operator=(const FolderUntilShown&) = delete;
    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

void showSheetFile(const SheetModel& sheet, platform::Launcher& opener, const QString& tempRoot) {
    const QString root = tempRoot.isEmpty() ? temporaryRoot() : tempRoot;
    // First, so that a temporary folder filled by earlier reports has room for this one.
    removeOldReportFolders(root);
    FolderUntilShown folder(makeReportFolder(root));
    const QString path = folder.path() + QLatin1Char('/') + kReportFileName;
    createPrivateFile(path);
    writeXlsxFile(sheet, path, folder.path());
    if (!opener.openUrl(QUrl::fromLocalFile(path))) {
        throw SpreadsheetError("no application opened the report");
    }
    folder.keep(); // the spreadsheet application reads it after we are done
}

} // namespace

XlsxSpreadsheetFactory::XlsxSpreadsheetFactory(platform::Launcher& opener, QString tempRoot)
    : opener_(opener), tempRoot_(std::move(tempRoot)) {}

std::unique_ptr<Automation> XlsxSpreadsheetFactory::createApplication(const QString& progId) {
    if (progId.compare(QStringLiteral("Excel.Application"), Qt::CaseInsensitive) != 0) {
        throw SpreadsheetError(("no spreadsheet application for " + progId).toStdString());
    }
    return createXlsxApplication([this](const SheetModel& sheet) { showSheetFile(sheet, opener_, tempRoot_); });
}

} // namespace reports
