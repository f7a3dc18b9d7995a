/*
 * Records a program folder as a map from relative name to bytes, so the folder at two moments can
 * be compared. takeSnapshot walks the whole tree, withPhotosOf combines the photo folder of one
 * snapshot with the rest of another, and openAsTheNextProgramWould lets a pending journal take
 * effect before a snapshot is taken. describeDifference then names each entry that changed.
 */
#include "FolderSnapshot.h"

#include "ContactFile.h"
#include "ProgramFolder.h"
#include "WriteJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace reliability {

FolderSnapshot takeSnapshot(const std::string& folder) {
    FolderSnapshot snapshot;
    const QDir root(QString::fromStdString(folder));
    // The journal's name relative to the root; each entry is compared with it so the journal is
    // skipped wherever it sits.
    const QString journal =
        root.relativeFilePath(QString::fromStdString(contacts::WriteJournal::pathFor(contacts::basePath(folder))));
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        if (name == journal) {
            continue;
        }
        if (it.fileInfo().isDir()) {
            // A directory is stored as "name/" with no bytes, so an empty folder that was made or
            // removed still shows up as a difference.
            snapshot[name + QLatin1Char('/')] = QByteArray();
            continue;
        }
        QFile file(path);
        // A file that cannot be opened is kept with a marker rather than dropped, so it reads as
        // "differs" instead of "missing".
        snapshot[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return snapshot;
}

void openAsTheNextProgramWould(const std::string& folder) {
    const std::string base = contacts::basePath(folder);
    // The ContactFile constructor throws IoError when the file is missing, so a folder with no
    // book is left as it is.
    if (contacts::fileExists(base)) {
        contacts::ContactFile file(base);
        file.close();
    }
}

FolderSnapshot withPhotosOf(FolderSnapshot files, const FolderSnapshot& photos) {
    // Every photo entry is erased first, so photos that are absent from `photos` are also absent
    // from the result.
    std::erase_if(files, [](const auto& entry) { return entry.first.startsWith(QLatin1String("Photos/")); });
    for (const auto& [name, bytes] : photos) {
        if (name.startsWith(QLatin1String("Photos/"))) {
            files[name] = bytes;
        }
    }
    return files;
}

QString describeDifference(const FolderSnapshot& found, const FolderSnapshot& expected) {
    QStringList differences;
    for (const auto& [name, bytes] : found) {
        const auto it = expected.find(name);
        if (it == expected.end()) {
            differences << name + QStringLiteral(" is extra");
        } else if (it->second != bytes) {
            differences << name + QStringLiteral(" differs");
        }
    }
    for (const auto& [name, bytes] : expected) {
        if (!found.contains(name)) {
            differences << name + QStringLiteral(" is missing");
        }
    }
    return differences.join(QStringLiteral(", "));
}

} // namespace reliability
