/*
 * Reads one .desktop file into a DesktopEntry through the key-file reader, using only its [Desktop
 * Entry] group.
 */
#include "DesktopEntry.h"

#include "KeyFile.h"

namespace platform {

std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id, int folderRank) {
    const KeyGroups groups = readKeyFile(path);
    const auto found = groups.constFind(QStringLiteral("Desktop Entry"));
    if (found == groups.constEnd()) {
        return std::nullopt;
    }
    const KeyGroup& keys = *found;
    // Every text key goes through unescapeString; an absent key yields an empty value.
    auto text = [&keys](const char* key) { return unescapeString(keys.value(QLatin1String(key))); };
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    entry.folderRank = folderRank;
    entry.type = text("Type");
    entry.name = text("Name");
    entry.icon = text("Icon");
    entry.exec = text("Exec");
    entry.tryExec = text("TryExec");
    // Hidden is set only by the exact text "true"; "True" or "1" leave it false.
    entry.hidden = keys.value(QStringLiteral("Hidden")) == QLatin1String("true");
    entry.mimeTypes = splitList(keys.value(QStringLiteral("MimeType")));
    return entry;
}

} // namespace platform
