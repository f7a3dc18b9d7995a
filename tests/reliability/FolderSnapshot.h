#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace reliability {

// Every file (with its bytes) and folder (as "name/") under a program folder: what an operation may
// have changed. Two snapshots are equal when nothing differs. The write journal is left out: what it
// holds counts only through what the next open makes of it (see openAsTheNextProgramWould).
using FolderSnapshot = std::map<QString, QByteArray>;

FolderSnapshot takeSnapshot(const std::string& folder);

// `files` with the entries under "Photos/" taken from `photos`: the state after the contact file was
// written but before the photo folder was touched.
FolderSnapshot withPhotosOf(FolderSnapshot files, const FolderSnapshot& photos);

// Opens and closes "Base.dat" (when there is one) as either program does before reading it, which
// finishes a write a failed or killed operation left in the journal.
void openAsTheNextProgramWould(const std::string& folder);

QString describeDifference(const FolderSnapshot& found, const FolderSnapshot& expected);

} // namespace reliability
