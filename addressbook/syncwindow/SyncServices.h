#pragma once

#include "CardDavConnection.h"
#include "SyncAccount.h"
#include "SyncRun.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <string>

namespace syncwindow {

// The network and the sync engine as the windows and the command line call them, so that their tests put
// fakes in their place. Both block: call them off the window's thread.
struct SyncServices {
    // As davsync::findAddressBooks: raises davsync::ServerFailure.
    std::function<QList<davsync::FoundAddressBook>(const QUrl& server, const QString& user, const QString& password,
                                                   const QByteArray& pinnedSha256)>
        findAddressBooks;
    // Connects to the account's collection and syncs the book in `folder` with it, both made on the calling
    // thread. Raises nothing: a failure is in the summary.
    std::function<davsync::SyncSummary(const std::string& folder, const davsync::SyncAccount& account,
                                       const QString& password, const davsync::SyncHooks& hooks)>
        syncBook;
};

// The CardDAV client and the sync engine.
SyncServices realSyncServices();

} // namespace syncwindow
