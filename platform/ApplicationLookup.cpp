/*
 * Picks the desktop entry that opens one MIME type by reading the applications folders and
 * mimeapps.list files directly. It first collects every .desktop file into a hash keyed by desktop
 * file id, folders read most important first. It then reads, for this type alone, the defaults,
 * added and removed lists of every mimeapps.list in config home, the config dirs and the
 * applications folders, in that order. Three passes follow: the first usable default, the first
 * usable added association, then the preferred entry declaring the type. The first two passes
 * apply only removals named by earlier files; the last applies every removal.
 */
#include "ApplicationLookup.h"

#include "ExecCommand.h"
#include "KeyFile.h"
#include "LibreOffice.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

using Entries = QHash<QString, DesktopEntry>;

// A mimeapps.list's word about one type. Its additions and removals reach only the entries of its own
// applications folder and the less important ones; `rank` -1 (the config folders) reaches all.
struct MimeAppsFile {
    int rank = -1;
    QStringList defaults;
    QStringList added;
    QStringList removed;
};

// One removed association, with the rank of the file that named it; it hides an entry only when
// the entry's folderRank is at least that rank.
struct Removal {
    QString id;
    int rank;
};

// Walks the folder with its subfolders; the id is the relative path with '/' turned into '-', so
// "kde/foo.desktop" gives "kde-foo.desktop".
void addFolderEntries(const QString& folder, int rank, Entries& entries) {
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
        // An id already read from a more important folder stays, whether or not it is usable.
        if (entries.contains(id)) {
            continue;
        }
        // A file without a [Desktop Entry] group is not inserted, so a file with the same id in a
        // later folder can still take its place.
        if (std::optional<DesktopEntry> entry = readDesktopEntry(path, id, rank)) {
            entries.insert(id, *entry);
        }
    }
}

Entries readEntries(const XdgFolders& folders) {
    Entries entries;
    const QStringList applicationFolders = folders.applicationFolders();
    // The rank is the folder's index in applicationFolders, so 0 is the most important and is what
    // firstNamed and isRemoved compare against.
    for (int rank = 0; rank < applicationFolders.size(); ++rank) {
        addFolderEntries(applicationFolders[rank], rank, entries);
    }
    return entries;
}

// An absent group or key passes an empty value to splitList.
MimeAppsFile readMimeApps(const QString& path, int rank, bool desktopOnly, const QString& mimeType) {
    const KeyGroups groups = readKeyFile(path);
    auto listed = [&](const char* group) { return splitList(groups.value(QLatin1String(group)).value(mimeType)); };
    MimeAppsFile file{rank, listed("Default Applications"), {}, {}};
    // The desktop-specific files may only name defaults.
    if (!desktopOnly) {
        file.added = listed("Added Associations");
        file.removed = listed("Removed Associations");
    }
    return file;
}

// Each desktop's "<desktop>-mimeapps.list" is pushed before the folder's plain mimeapps.list, so
// with desktops {"GNOME"} the file GNOME-mimeapps.list is tried first.
void addMimeAppsIn(const QString& folder, int rank, const XdgFolders& folders, const QString& mimeType,
                   std::vector<MimeAppsFile>& files) {
    for (const QString& desktop : folders.desktops) {
        files.push_back(
            readMimeApps(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"), rank, true, mimeType));
    }
    files.push_back(readMimeApps(folder + QStringLiteral("/mimeapps.list"), rank, false, mimeType));
}

// The order of the vector is the order of precedence: firstNamed returns the first match it meets
// and lets only earlier files' removals count.
std::vector<MimeAppsFile> readMimeAppsFiles(const XdgFolders& folders, const QString& mimeType) {
    std::vector<MimeAppsFile> files;
    addMimeAppsIn(folders.configHome, -1, folders, mimeType, files);
    for (const QString& dir : folders.configDirs) {
        addMimeAppsIn(dir, -1, folders, mimeType, files);
    }
    const QStringList applicationFolders = folders.applicationFolders();
    for (int rank = 0; rank < applicationFolders.size(); ++rank) {
        addMimeAppsIn(applicationFolders[rank], rank, folders, mimeType, files);
    }
    return files;
}

// An empty TryExec counts as found.
bool tryExecFound(const DesktopEntry& entry) {
    return entry.tryExec.isEmpty() || !findProgram(entry.tryExec).isEmpty();
}

// The Exec is expanded for the dummy path "/" only to reach its program; an open quote or an
// unknown field code makes the entry unusable.
bool isUsable(const DesktopEntry& entry) {
    if (entry.type != QLatin1String("Application") || entry.hidden || !tryExecFound(entry)) {
        return false;
    }
    const std::optional<LaunchCommand> command = commandForFile(entry, QStringLiteral("/"));
    return command && !findProgram(command->program).isEmpty();
}

// A removal from a config folder (rank -1) hides the id wherever its entry comes from.
bool isRemoved(const DesktopEntry& entry, const std::vector<Removal>& removals) {
    return std::any_of(removals.begin(), removals.end(), [&entry](const Removal& removal) {
        return removal.id == entry.id && entry.folderRank >= removal.rank;
    });
}

// The first usable entry one of the files names in `list`, skipping what files before it removed. An added
// association reaches only the entries of its file's folder and below; a default names an id, whichever
// folder its entry comes from.
const DesktopEntry* firstNamed(QStringList MimeAppsFile::*list, const std::vector<MimeAppsFile>& files,
                               const Entries& entries) {
    // Only added associations are limited by folder; a default matches its id in any folder.
    const bool byFolder = list == &MimeAppsFile::added;
    std::vector<Removal> removals;
    for (const MimeAppsFile& file : files) {
        for (const QString& id : file.*list) {
            const auto found = entries.constFind(id);
            if (found != entries.constEnd() && (!byFolder || found->folderRank >= file.rank) && isUsable(*found) &&
                !isRemoved(*found, removals)) {
                return &*found;
            }
        }
        // Removals are recorded after the file's own list was scanned, so they reach only later
        // files, never the same file's defaults or additions.
        for (const QString& id : file.removed) {
            removals.push_back({id, file.rank});
        }
    }
    return nullptr;
}

std::vector<Removal> allRemovals(const std::vector<MimeAppsFile>& files) {
    std::vector<Removal> removals;
    for (const MimeAppsFile& file : files) {
        for (const QString& id : file.removed) {
            removals.push_back({id, file.rank});
        }
    }
    return removals;
}

// A strict order: an entry isLibreOfficeCalc accepts comes before one it rejects, else the smaller
// id wins, so "a.desktop" beats "b.desktop".
bool isPreferred(const DesktopEntry& left, const DesktopEntry& right) {
    const bool leftCalc = isLibreOfficeCalc(left);
    if (leftCalc != isLibreOfficeCalc(right)) {
        return leftCalc;
    }
    return left.id < right.id;
}

const DesktopEntry* firstDeclaring(const QString& mimeType, const std::vector<MimeAppsFile>& files,
                                   const Entries& entries) {
    const std::vector<Removal> removals = allRemovals(files);
    const DesktopEntry* best = nullptr;
    // The hash's iteration order is not fixed, so the choice rests on isPreferred alone.
    for (const DesktopEntry& entry : entries) {
        if (entry.mimeTypes.contains(mimeType) && isUsable(entry) && !isRemoved(entry, removals) &&
            (!best || isPreferred(entry, *best))) {
            best = &entry;
        }
    }
    return best;
}

} // namespace

std::optional<DesktopEntry> findApplication(const QString& mimeType, const XdgFolders& folders) {
    const Entries entries = readEntries(folders);
    const std::vector<MimeAppsFile> files = readMimeAppsFiles(folders, mimeType);
    // The result is copied out, because `entries` dies when the function returns.
    if (const DesktopEntry* chosen = firstNamed(&MimeAppsFile::defaults, files, entries)) {
        return *chosen;
    }
    if (const DesktopEntry* chosen = firstNamed(&MimeAppsFile::added, files, entries)) {
        return *chosen;
    }
    if (const DesktopEntry* chosen = firstDeclaring(mimeType, files, entries)) {
        return *chosen;
    }
    return std::nullopt;
}

} // namespace platform
