/*
 * Implements AddressBookServer over a DavSession. Each call builds a request body with the DavXml
 * helpers, sends it, and reads a 207 multistatus answer. changesSince first tries sync-collection,
 * following truncated pages. On a stale token it starts the sync over without a token, and when
 * the server cannot sync it lists every card by PROPFIND. collectionPath_ is the collection's
 * canonical path with a trailing slash, and response hrefs are compared against it to tell the
 * collection's own entry from its cards.
 */
#include "CardDavClient.h"

#include "DavXml.h"

namespace davsync {

namespace {

const QByteArray kXmlType = "application/xml; charset=utf-8";

QUrl withTrailingSlash(QUrl url) {
    // The path is taken fully encoded and set back in tolerant mode, so existing percent escapes
    // survive. For example, /dav/book becomes /dav/book/. hrefForUid appends card names directly
    // to this path.
    if (!url.path().endsWith(QLatin1Char('/'))) {
        url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::TolerantMode);
    }
    return url;
}

// Answers by which a server says it has no collection sync for this collection or this token.
bool cannotSync(int status) {
    return status == 400 || status == 403 || status == 405 || status == 409 || status == 415 || status == 501;
}

Multistatus multistatusOf(const DavAnswer& answer, const QString& what) {
    // Any status other than 207 goes to failOnStatus. A 207 whose body cannot be parsed is a
    // Server problem carrying the status.
    if (answer.status != 207) {
        failOnStatus(answer, what);
    }
    std::optional<Multistatus> parsed = readMultistatus(answer.body, answer.url);
    if (!parsed) {
        throw ServerFailure(ServerProblem::Server, QStringLiteral("Ответ сервера не удалось прочитать: %1.").arg(what),
                            answer.status);
    }
    return *parsed;
}

QString bookText() {
    return QStringLiteral("адресная книга");
}

QString cardText(const QString& href) {
    return QStringLiteral("карточка %1").arg(href);
}

} // namespace

CardDavClient::CardDavClient(const QUrl& collection, std::unique_ptr<DavSession> session)
    : collection_(withTrailingSlash(collection)), session_(std::move(session)) {
    // Canonicalized the same way as response hrefs, so the equality tests in addSyncPage and
    // listAll can match it.
    collectionPath_ = canonicalHref(collection_.path(QUrl::FullyEncoded), collection_);
}

ChangeList CardDavClient::changesSince(const QString& syncToken) {
    DavAnswer answer;
    // `answer` receives the last answer syncCollection got, and its status decides the fallbacks
    // below.
    ChangeList changes = syncCollection(syncToken, answer);
    if (answer.status == 207) {
        return changes;
    }
    // A token the server no longer knows: the whole list again, with a fresh token for next time.
    if (!syncToken.isEmpty() && errorCondition(answer.body) == QLatin1String("valid-sync-token")) {
        changes = syncCollection(QString(), answer);
        if (answer.status == 207) {
            return changes;
        }
    }
    // A status outside cannotSync is a real failure. Inside it, including after a failed retry,
    // every card is listed instead.
    if (!cannotSync(answer.status)) {
        failOnStatus(answer, bookText());
    }
    return listAll();
}

// A server may cut a long answer short (507 on the collection itself, RFC 6578 section 3.6) and
// give the rest for the token it returned; the pages together are the answer.
ChangeList CardDavClient::syncCollection(const QString& syncToken, DavAnswer& answer) {
    ChangeList changes;
    // Without a token the server reports every card, so the list is complete.
    changes.complete = syncToken.isEmpty();
    QString token = syncToken;
    for (int page = 0; page < kMaxSyncPages; ++page) {
        answer = session_->send("REPORT", collection_, syncCollectionBody(token), {{"Content-Type", kXmlType}});
        // A failed page returns what was gathered so far. The caller sees the status through
        // `answer` and does not use the partial list.
        if (answer.status != 207) {
            return changes;
        }
        const bool truncated = addSyncPage(multistatusOf(answer, bookText()), changes);
        if (!truncated) {
            return changes;
        }
        // Without a new token, or with the same one, another request would repeat the page, so the
        // loop stops.
        if (changes.newToken.isEmpty() || changes.newToken == token) {
            break;
        }
        token = changes.newToken;
    }
    // The server gives no way to the rest: what it listed may not be all, so ask for the whole list.
    return listAll();
}

bool CardDavClient::addSyncPage(const Multistatus& page, ChangeList& changes) const {
    bool truncated = false;
    for (const DavResponse& response : page.responses) {
        // The collection's own entry is not a card, but a 507 on it marks the page as cut short.
        if (response.href == collectionPath_) {
            truncated = truncated || response.status == 507;
            continue;
        }
        // A later page replaces what earlier pages said about the same href. For example, a card
        // changed and then deleted ends up only in `removed`.
        changes.removed.removeAll(response.href);
        changes.changed.removeIf([&](const RemoteEntry& entry) { return entry.href == response.href; });
        if (response.status == 404) {
            changes.removed.append(response.href);
        } else if (isCard(response) && !response.etag.isEmpty()) {
            changes.changed.append({response.href, response.etag});
        }
    }
    // The last page's token is kept, even when it is empty.
    changes.newToken = page.syncToken;
    return truncated;
}

ChangeList CardDavClient::listAll() {
    // Depth 1 returns the collection and its direct members. The collection itself and any
    // subcollection are skipped below.
    const DavAnswer answer = session_->send("PROPFIND", collection_, propfindBody(DavProps::CardList),
                                            {{"Content-Type", kXmlType}, {"Depth", "1"}});
    ChangeList changes;
    changes.complete = true;
    for (const DavResponse& response : multistatusOf(answer, bookText()).responses) {
        if (response.href != collectionPath_ && !response.isCollection() && isCard(response) &&
            !response.etag.isEmpty()) {
            changes.changed.append({response.href, response.etag});
        }
    }
    return changes;
}

QList<RemoteCard> CardDavClient::fetch(const QStringList& hrefs) {
    QList<RemoteCard> cards;
    // The addresses are sent in groups of kFetchBatch. With a group size of 100, for example, 250
    // addresses go as 100, 100 and 50.
    for (qsizetype first = 0; first < hrefs.size(); first += kFetchBatch) {
        cards += fetchBatch(hrefs.mid(first, kFetchBatch));
    }
    return cards;
}

QList<RemoteCard> CardDavClient::fetchBatch(const QStringList& hrefs) {
    const DavAnswer answer = session_->send("REPORT", collection_, multigetBody(hrefs), {{"Content-Type", kXmlType}});
    QList<RemoteCard> cards;
    for (const DavResponse& response : multistatusOf(answer, bookText()).responses) {
        // A response without address data or with a 4xx status is skipped, so a card gone
        // meanwhile is simply absent from the result.
        if (response.addressData && response.status / 100 != 4) {
            cards.append({response.href, response.etag, *response.addressData});
        }
    }
    return cards;
}

QString CardDavClient::put(const QString& href, const QByteArray& card, const QString& ifMatch) {
    DavHeaders headers{{"Content-Type", "text/vcard; charset=utf-8"}};
    // An empty ifMatch means the card must be new, so the request uses If-None-Match: *.
    headers.append(ifMatch.isEmpty() ? qMakePair(QByteArray("If-None-Match"), QByteArray("*"))
                                     : qMakePair(QByteArray("If-Match"), ifMatch.toLatin1()));
    const DavAnswer answer = session_->send("PUT", urlOf(href), card, headers);
    // Any status outside 2xx, a 412 included, goes to failOnStatus.
    if (answer.status / 100 != 2) {
        failOnStatus(answer, cardText(href));
    }
    // A weak ETag says the server changed the card as it stored it; it can never match an If-Match, so
    // the caller is better off without one and reads the card back.
    if (answer.etag.startsWith("W/")) {
        return {};
    }
    // The ETag is returned with its quotes, ready to be sent back as If-Match.
    return QString::fromLatin1(answer.etag);
}

void CardDavClient::remove(const QString& href, const QString& ifMatch) {
    DavHeaders headers;
    // With an empty ifMatch, the DELETE is sent with no precondition.
    if (!ifMatch.isEmpty()) {
        headers.append({"If-Match", ifMatch.toLatin1()});
    }
    const DavAnswer answer = session_->send("DELETE", urlOf(href), {}, headers);
    // A 404 counts as done: the card is already gone.
    if (answer.status / 100 != 2 && answer.status != 404) {
        failOnStatus(answer, cardText(href));
    }
}

QString CardDavClient::hrefForUid(const QString& uid) const {
    // The UID is percent-encoded so it stays within one path segment. For example, uid "a b"
    // becomes "a%20b.vcf" under the collection path.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(uid)) + QStringLiteral(".vcf");
    return canonicalHref(collectionPath_ + name, collection_);
}

bool CardDavClient::isCard(const DavResponse& response) const {
    // A response counts as a card by either its .vcf name or its vCard content type.
    return response.href.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive) ||
           response.contentType.startsWith(QLatin1String("text/vcard"), Qt::CaseInsensitive) ||
           response.contentType.startsWith(QLatin1String("text/x-vcard"), Qt::CaseInsensitive);
}

QUrl CardDavClient::urlOf(const QString& href) const {
    // The scheme, host and port come from the collection. The path is the server's href as it
    // stands.
    QUrl url = collection_;
    url.setPath(href, QUrl::TolerantMode);
    return url;
}

} // namespace davsync
