#pragma once

#include <QByteArray>

#include <string>

namespace picture {

// Puts `bytes` in place of the photo file at `path` so that a crash or a power loss leaves the old file
// or the new one, never a part: a temporary beside it under a name only this program uses, created with
// the mode the user's umask leaves of 0666, written, synced, renamed over the old file, and the folder
// synced so the new name lasts. On any failure the old file stays as it was and the temporary is removed.
// Raises contacts::IoError.
void replaceFileWhole(const std::string& path, const QByteArray& bytes);

} // namespace picture
