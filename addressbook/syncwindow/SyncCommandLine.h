#pragma once

#include "SyncServices.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace platform {
class SecretStore;
}

namespace syncwindow {

// What the two sync commands need from outside: the server and engine, the secret store, a line of standard
// input for the password, and standard error.
struct SyncCommandContext {
    SyncServices services;
    // Made only when a command needs it: --password-stdin runs without any secret store.
    std::function<platform::SecretStore&()> secrets;
    std::function<std::optional<QString>()> readPasswordLine;
    std::function<void(const QString&)> printError;
};

struct SyncSetupRequest {
    QUrl server;
    QString user;
    QUrl addressBook;        // the one to take when the server has several; empty: the only one
    QByteArray pinnedSha256; // a certificate the system does not trust, accepted by its fingerprint
    bool passwordFromStdin = false;
};

// `--sync-setup`: finds the address book, saves the account beside the book and the password in the secret
// store. Returns the exit status: 0 when both are saved, or with the password from standard input when the
// account is saved and the secret store is not there.
int runSyncSetup(const std::string& folder, const SyncSetupRequest& request, SyncCommandContext& context);

// `--sync`: syncs the book with the saved account; the summary goes to standard error. Returns 0 only when
// the sync ran to its end with nothing skipped.
int runSyncCommand(const std::string& folder, bool passwordFromStdin, SyncCommandContext& context);

} // namespace syncwindow
