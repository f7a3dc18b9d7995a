#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace davsync {

// A card as the server holds it: its address (the path part of its URL, as the server writes it in
// its answers), its ETag with the quotes, and its bytes.
struct RemoteCard {
    QString href;
    QString etag;
    QByteArray body;
};

struct RemoteEntry {
    QString href;
    QString etag;
};

// What changed on the server since a sync token. With `complete`, `changed` lists every card the
// collection holds (the server has no collection sync, or the token was too old): a card known from
// before and missing there was deleted.
struct ChangeList {
    QList<RemoteEntry> changed;
    QStringList removed;
    QString newToken; // empty when the server gives none
    bool complete = false;
};

enum class ServerProblem {
    Address,            // no such host, refused, not a URL
    Network,            // the connection broke or timed out
    TlsUntrusted,       // the certificate is not trusted by the system nor pinned
    Authentication,     // 401 or 403 on the account's own collection
    NotCardDav,         // no address book found there
    PreconditionFailed, // 412: the card changed on the server meanwhile
    NotFound,           // 404 on a card or the collection
    Server,             // any other answer
    Cancelled
};

// A request the server did not do; `text` is Russian and says plainly what failed.
class ServerFailure : public std::runtime_error {
public:
    ServerFailure(ServerProblem problem, const QString& text, int httpStatus = 0,
                  const QByteArray& certificateSha256 = {})
        : std::runtime_error(text.toStdString()), problem(problem), text(text), httpStatus(httpStatus),
          certificateSha256(certificateSha256) {}

    ServerProblem problem;
    QString text;
    int httpStatus;
    QByteArray certificateSha256; // the untrusted certificate's SHA-256, for the user to accept and pin
};

// One address book collection on a CardDAV server. Every call blocks until the server answered and
// raises ServerFailure otherwise; a sync runs them on a thread of its own, never the window's.
class AddressBookServer {
public:
    virtual ~AddressBookServer() = default;

    // Changes since `syncToken` (RFC 6578 sync-collection), or the whole list of cards with their ETags
    // (PROPFIND, `complete` set) when the token is empty or the server cannot sync the collection.
    virtual ChangeList changesSince(const QString& syncToken) = 0;
    // The cards at these addresses (addressbook-multiget, in batches); a card gone meanwhile is missing.
    virtual QList<RemoteCard> fetch(const QStringList& hrefs) = 0;
    // Writes a card: with `ifMatch` empty only when no card is at `href` (If-None-Match: *), else only
    // when the card still has that ETag (If-Match). Returns the new ETag, empty when the server gave none.
    virtual QString put(const QString& href, const QByteArray& card, const QString& ifMatch) = 0;
    // Deletes the card when it still has that ETag.
    virtual void remove(const QString& href, const QString& ifMatch) = 0;
    // The address a new card with this UID gets in the collection.
    virtual QString hrefForUid(const QString& uid) const = 0;
};

} // namespace davsync
