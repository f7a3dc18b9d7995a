/*
 * Builds XdgFolders from the XDG environment variables, falling back to the standard defaults, and
 * derives the applications folders from the data folders.
 */
#include "XdgFolders.h"

#include <QDir>

namespace platform {
namespace {

QString absoluteOr(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // Unset or relative values give the fallback: XDG_CONFIG_HOME="cfg" yields $HOME/.config,
    // while "/a//b/" becomes "/a/b".
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

QStringList absoluteListOr(const char* variable, const QStringList& fallback) {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.append(QDir::cleanPath(folder));
        }
    }
    // Empty and relative entries are dropped: "rel::/opt/share/" gives ["/opt/share"]. When
    // nothing absolute remains, the whole default list is used.
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

XdgFolders XdgFolders::fromEnvironment() {
    XdgFolders folders;
    folders.configHome = absoluteOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    folders.configDirs = absoluteListOr("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders.dataHome = absoluteOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders.dataDirs =
        absoluteListOr("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Lowered, so "ubuntu:GNOME" becomes ["ubuntu","gnome"].
        folders.desktops.append(desktop.toLower());
    }
    return folders;
}

QStringList XdgFolders::applicationFolders() const {
    // The user's folder comes first, then the system folders in the order the variable lists them.
    QStringList folders{dataHome + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs) {
        folders.append(dir + QStringLiteral("/applications"));
    }
    return folders;
}

} // namespace platform
