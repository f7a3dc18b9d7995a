#pragma once

#include <QString>

namespace reports {

// The name of the report in its folder.
inline const QString kReportFileName = QStringLiteral("Отчёт.xlsx");

// The folder reports are written under: $TMPDIR, or /tmp when it is not set. Taken as it is, never
// resolved: a TMPDIR naming a missing folder must fail the report, not turn into the root folder.
QString temporaryRoot();

// A new folder "vellumar-report-XXXXXX" under `root` that only the user can enter. ReportNotWritten
// with the system's reason when none can be made.
QString makeReportFolder(const QString& root);

// Removes, as far as it can and without a word, the folders earlier reports left under `root`: only
// those named as this program names them, belonging to the user, holding nothing but a report, and
// untouched for an hour. A folder still in use (an application's lock file beside the report, a file
// the user saved there, a report made moments ago) stays.
void removeOldReportFolders(const QString& root);

} // namespace reports
