/*
 * Makes a private temporary folder for each report and clears out old ones. Old folders are found
 * by listing the temporary root for names of the form this code makes; each is then opened without
 * following links, checked through that descriptor for ownership, age and contents, and only then
 * emptied of its report and removed.
 */
#include "ReportFolder.h"

#include "ReportWriter.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reports {
namespace {

const QString kFolderPrefix = QStringLiteral("vellumar-report-");
constexpr qsizetype kRandomLength = 6; // the XXXXXX of the name
// A report is read, printed or saved elsewhere within this time after its folder was last touched.
constexpr std::chrono::seconds kUntouchedFor = std::chrono::hours(1);

bool isOurFolderName(const QString& name) {
    // The prefix plus exactly six letters or digits: with the 16-character prefix a name must be
    // 22 characters long.
    if (name.size() != kFolderPrefix.size() + kRandomLength || !name.startsWith(kFolderPrefix)) {
        return false;
    }
    return std::all_of(name.begin() + kFolderPrefix.size(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

// True when the open folder holds nothing, or nothing but the report.
bool holdsOnlyTheReport(int folderFd) {
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is listed and
    // folderFd stays open for the unlinkat that follows.
    const int listFd = dup(folderFd);
    DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0) {
            close(listFd);
        }
        return false;
    }
    bool onlyReport = true;
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && name != QFile::encodeName(kReportFileName)) {
            onlyReport = false;
        }
    }
    closedir(listing);
    return onlyReport;
}

bool isLeftOver(int folderFd) {
    struct stat info {};
    if (fstat(folderFd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    // A folder's modification time changes when an entry is added or removed, so a lock file made
    // or deleted within the last hour keeps it.
    const std::time_t untouchedSince = std::time(nullptr) - static_cast<std::time_t>(kUntouchedFor.count());
    return info.st_mtime < untouchedSince && holdsOnlyTheReport(folderFd);
}

// Opened without following a link; the folder goes only if it is empty once the report is gone.
void removeIfLeftOver(const QByteArray& path) {
    const int folderFd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        return;
    }
    const bool leftOver = isLeftOver(folderFd);
    if (leftOver) {
        unlinkat(folderFd, QFile::encodeName(kReportFileName).constData(), 0);
    }
    close(folderFd);
    if (leftOver) {
        // rmdir removes only an empty folder, so one that gained an entry after the check stays.
        rmdir(path.constData());
    }
}

} // namespace

QString temporaryRoot() {
    const QString variable = qEnvironmentVariable("TMPDIR");
    return variable.isEmpty() ? QStringLiteral("/tmp") : variable;
}

QString makeReportFolder(const QString& root) {
    QByteArray path = QFile::encodeName(root + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
    // mkdtemp replaces the XXXXXX in path's buffer with the chosen characters, which is why the
    // buffer is decoded back afterwards.
    if (mkdtemp(path.data()) == nullptr) { // made with mode 0700
        throw ReportNotWritten(errno);
    }
    return QFile::decodeName(path);
}

void removeOldReportFolders(const QString& root) {
    DIR* listing = opendir(QFile::encodeName(root).constData());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (isOurFolderName(name)) {
            removeIfLeftOver(QFile::encodeName(root + QLatin1Char('/') + name));
        }
    }
    closedir(listing);
}

} // namespace reports
