#pragma once

#include "AddressBookServer.h"
#include "SyncAccount.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace davsync {

struct FoundAddressBook {
    QUrl url;
    QString displayName;
};

// The address books the user can reach from `server`: the address itself when it is a collection,
// else through /.well-known/carddav (RFC 6764), the current user's principal and its address book
// home set. HTTPS is checked against the system's certificates or, when set, the pinned SHA-256.
// Raises ServerFailure, whose text says what failed.
QList<FoundAddressBook> findAddressBooks(const QUrl& server, const QString& user, const QString& password,
                                         const QByteArray& pinnedSha256);

// The account's collection, spoken to over HTTP(S) with basic authentication.
std::unique_ptr<AddressBookServer> connectAddressBook(const SyncAccount& account, const QString& password);

} // namespace davsync
