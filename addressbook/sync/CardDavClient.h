#pragma once

#include "AddressBookServer.h"
#include "DavSession.h"

#include <QUrl>

#include <memory>

namespace davsync {

struct DavResponse;
struct Multistatus;

// One address book collection over WebDAV: RFC 6578 collection sync where the server has it, PROPFIND
// with ETags where it has not, RFC 6352 multiget, conditional PUT and DELETE. Addresses (hrefs) are
// paths in the one spelling canonicalHref gives, whatever spelling the server used.
class CardDavClient : public AddressBookServer {
public:
    CardDavClient(const QUrl& collection, std::unique_ptr<DavSession> session);

    ChangeList changesSince(const QString& syncToken) override;
    QList<RemoteCard> fetch(const QStringList& hrefs) override;
    QString put(const QString& href, const QByteArray& card, const QString& ifMatch) override;
    void remove(const QString& href, const QString& ifMatch) override;
    QString hrefForUid(const QString& uid) const override;

    static constexpr int kFetchBatch = 100;
    static constexpr int kMaxSyncPages = 1000;

private:
    ChangeList syncCollection(const QString& syncToken, DavAnswer& answer);
    bool addSyncPage(const Multistatus& page, ChangeList& changes) const;
    ChangeList listAll();
    QList<RemoteCard> fetchBatch(const QStringList& hrefs);
    bool isCard(const DavResponse& response) const;
    QUrl urlOf(const QString& href) const;

    QUrl collection_;
    QString collectionPath_; // canonical, with the trailing slash
    std::unique_ptr<DavSession> session_;
};

} // namespace davsync
