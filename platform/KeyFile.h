#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// The groups of a freedesktop key file (Desktop Entries, mimeapps.list), each a map of its keys to their raw
// values. Localised keys ("Name[ru]") are kept under their full names.
using KeyGroup = QHash<QString, QString>;
using KeyGroups = QHash<QString, KeyGroup>;

// Empty when the file cannot be read or is larger than any such file is: a huge file under an applications
// folder is not worth reading for every report. Of a key given twice the first value counts.
KeyGroups readKeyFile(const QString& path);

// A string value with its escapes \s \n \t \r \\ resolved; any other backslash stays as written.
QString unescapeString(const QString& raw);

// A list value: items parted by ';' ("\;" is a ';' inside an item), each unescaped; empty items dropped.
QStringList splitList(const QString& raw);

} // namespace platform
