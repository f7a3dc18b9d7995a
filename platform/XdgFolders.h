#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The base folders of the XDG rules, most important first, and the names the current desktop goes by.
struct XdgFolders {
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    // Lower-case parts of XDG_CURRENT_DESKTOP, in its order.
    QStringList desktops;

    // From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CURRENT_DESKTOP with the
    // rules' defaults; relative folders are ignored, as the rules say.
    static XdgFolders fromEnvironment();

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications.
    QStringList applicationFolders() const;
};

} // namespace platform
