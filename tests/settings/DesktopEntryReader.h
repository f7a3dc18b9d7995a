#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace settings_test {

// The key `key` of the group [Desktop Entry] in the entry file at `path`, with the escapes of a string
// value (\s \n \t \r \\) undone. Nothing when the file, the group or the key is missing.
std::optional<QString> readEntryValue(const QString& path, const QString& key);

// An Exec value split into the program and its arguments the way a launcher does: double-quoted arguments
// with \" \` \$ \\ escapes, "%%" for a literal percent sign. Nothing for a line a strict launcher would
// refuse: an open quote, another escape, an unescaped ` or $ inside quotes, a field code, or a reserved
// character outside quotes.
std::optional<QStringList> splitExec(const QString& exec);

} // namespace settings_test
