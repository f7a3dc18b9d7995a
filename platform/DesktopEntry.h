#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What an application's Desktop Entry says about starting it, string escapes resolved.
struct DesktopEntry {
    // The desktop file id: the path under its applications folder with '/' turned into '-'.
    QString id;
    QString path;
    // Which applications folder it came from, 0 for the most important ($XDG_DATA_HOME/applications).
    int folderRank = 0;
    QString type;
    QString name;
    QString icon;
    QString exec;
    QString tryExec;
    bool hidden = false;
    QStringList mimeTypes;
};

// Empty when the file has no [Desktop Entry] group, or cannot be read.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id, int folderRank);

} // namespace platform
