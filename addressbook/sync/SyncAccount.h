#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace davsync {

// The account a book syncs with. The password is never here: it lives in the desktop's secret store.
struct SyncAccount {
    QUrl server;               // what the user typed
    QString user;
    QUrl addressBook;          // the collection found and chosen
    QByteArray pinnedSha256;   // a certificate the user accepted although the system does not trust it

    bool isSet() const { return addressBook.isValid() && !user.isEmpty(); }
};

} // namespace davsync
