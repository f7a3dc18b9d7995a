#pragma once

#include "DesktopEntry.h"
#include "XdgFolders.h"

#include <QString>

#include <optional>

namespace platform {

// The application that opens files of `mimeType`, by the XDG MIME Applications and Desktop Entry rules,
// read straight from the files (no mimeinfo.cache, no xdg-mime): the first usable default of the
// mimeapps.list files, else the first usable added association, else any usable entry whose MimeType lists
// the type - LibreOffice Calc first, then by id, so the choice is the same every time. Removed associations
// hide an application from every later step. Usable: Type=Application, not Hidden, an Exec whose program is
// found, and a TryExec (when given) that is found. Of two entries with one id, the one in the more important
// folder counts, even when it is not usable.
std::optional<DesktopEntry> findApplication(const QString& mimeType, const XdgFolders& folders);

} // namespace platform
