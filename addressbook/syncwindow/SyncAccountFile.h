#pragma once

#include "SyncAccount.h"

#include <QString>

#include <string>

namespace syncwindow {

// "SyncAccount.ini" in the data folder, beside the book: the server, the user, the chosen address book and a
// pinned certificate. Never the password.
QString accountFilePath(const std::string& folder);

// The saved account; an unset one when there is no file or it names no address book.
davsync::SyncAccount readSyncAccount(const std::string& folder);

// Replaces the file whole (written beside it, then renamed), readable by the user only. Raises
// std::runtime_error with a Russian text when it cannot be written.
void writeSyncAccount(const std::string& folder, const davsync::SyncAccount& account);

// The key of the account's password in the secret store: the user at the server as typed, so that two books
// syncing with one account share the password and two users of one server do not.
QString passwordKey(const davsync::SyncAccount& account);

} // namespace syncwindow
