#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace davsync {

inline constexpr char kDavNs[] = "DAV:";
inline constexpr char kCardDavNs[] = "urn:ietf:params:xml:ns:carddav";

// One <response> of a multistatus answer, with the properties of its 200 propstat. Resource types are
// written "{namespace}name", as "{DAV:}collection".
struct DavResponse {
    QString href;   // canonical path, see canonicalHref
    int status = 0; // the response's own status (sync-collection's 404 for a removed card), 0 when absent
    QString etag;
    QString contentType;
    QString displayName;
    QStringList resourceTypes;
    QStringList principalHrefs; // current-user-principal
    QStringList homeSetHrefs;   // addressbook-home-set
    std::optional<QByteArray> addressData;

    bool isAddressBook() const;
    bool isCollection() const;
};

struct Multistatus {
    QList<DavResponse> responses;
    QString syncToken;
};

// The path of `href` resolved against `base`, each segment percent-decoded and encoded again the one
// same way: servers write the same address encoded in different ways in different answers (and
// absolute or relative), and the sync compares addresses as strings.
QString canonicalHref(const QString& href, const QUrl& base);

// Empty when the bytes are not a DAV:multistatus document.
std::optional<Multistatus> readMultistatus(const QByteArray& xml, const QUrl& base);

// The name of the first element inside a DAV:error body ("valid-sync-token"), empty when there is none.
QString errorCondition(const QByteArray& xml);

enum class DavProps { CardList, Discovery };
QByteArray propfindBody(DavProps props);
QByteArray syncCollectionBody(const QString& syncToken);
QByteArray multigetBody(const QStringList& hrefs);

} // namespace davsync
