/*
 * Finds the address books a user can reach from a server address, and builds a client for an
 * account's chosen collection. Discovery keeps one DavSession for all its PROPFIND requests: run
 * takes the first WebDAV entry from startingPoint, returns it alone when it is an address book,
 * and otherwise collects home sets, directly or through principals, and lists each with a Depth 1
 * PROPFIND. Each propfind call overwrites listed_ and lastAnswerUrl_, and listBooks reads both
 * right after its own call, so no other request may come between them.
 */
#include "CardDavConnection.h"

#include "CardDavClient.h"
#include "DavSession.h"
#include "DavXml.h"

namespace davsync {

namespace {

// Content-Type sent with every discovery PROPFIND body.
const QByteArray kXmlType = "application/xml; charset=utf-8";

// Discovery, step by step, from what the user typed to the address books (RFC 6764 section 6).
class Discovery {
public:
    Discovery(const QUrl& server, const QString& user, const QString& password, const QByteArray& pinned)
        : server_(server), session_(user, password, pinned) {}

    QList<FoundAddressBook> run() {
        const DavResponse start = startingPoint();
        if (start.isAddressBook()) {
            return {FoundAddressBook{urlAt(server_, start.href), nameOf(start)}};
        }
        QList<FoundAddressBook> books;
        for (const QString& home : homeSetsOf(start)) {
            books += listBooks(urlAt(server_, home));
        }
        if (books.isEmpty()) {
            throw ServerFailure(ServerProblem::NotCardDav,
                                QStringLiteral("Сервер %1 не предлагает этому пользователю ни одной адресной книги.")
                                    .arg(shownServer()));
        }
        return books;
    }

private:
    // The address itself when it is an address book or leads to one, else the server's well-known one.
    DavResponse startingPoint() {
        // Depth 0 asks only about the address itself; it is kept when it is an address book or
        // names a principal or a home set.
        std::optional<DavResponse> start = propfind(server_, "0");
        if (start && (start->isAddressBook() || !start->principalHrefs.isEmpty() || !start->homeSetHrefs.isEmpty())) {
            return *start;
        }
        // Only the path is replaced and the query cleared, so scheme, host, port and user info of
        // the typed address carry over.
        QUrl wellKnown = server_;
        wellKnown.setPath(QStringLiteral("/.well-known/carddav"));
        wellKnown.setQuery(QString());
        // Any WebDAV answer from the well-known path wins, even one naming nothing; a plain first
        // answer is used only when the well-known path gives none.
        if (std::optional<DavResponse> found = propfind(wellKnown, "0")) {
            return *found;
        }
        if (start) {
            return *start;
        }
        throw ServerFailure(ServerProblem::NotCardDav,
                            QStringLiteral("По адресу %1 отвечает не сервер CardDAV.").arg(shownServer()));
    }

    // Principals are asked only when the start names no home set; a principal whose PROPFIND fails
    // is skipped, and duplicate home sets are kept.
    QStringList homeSetsOf(const DavResponse& start) {
        QStringList homeSets = start.homeSetHrefs;
        if (homeSets.isEmpty()) {
            for (const QString& principal : start.principalHrefs) {
                if (std::optional<DavResponse> found = propfind(urlAt(server_, principal), "0")) {
                    homeSets += found->homeSetHrefs;
                }
            }
        }
        return homeSets;
    }

    // The answer's entry for the address asked, empty when the server did not answer as WebDAV does.
    std::optional<DavResponse> propfind(const QUrl& url, const QByteArray& depth) {
        // answer.url is the address the last request went to, so hrefs resolve against the server
        // that really answered.
        const DavAnswer answer = session_.send("PROPFIND", url, propfindBody(DavProps::Discovery),
                                               {{"Content-Type", kXmlType}, {"Depth", depth}});
        lastAnswerUrl_ = answer.url;
        // A 401 is raised at once, because every other non-207 status only means this address does
        // not speak WebDAV.
        if (answer.status == 401) {
            failOnStatus(answer, QString());
        }
        if (answer.status != 207) {
            return std::nullopt;
        }
        // An unreadable or empty multistatus counts the same as no WebDAV answer.
        std::optional<Multistatus> multistatus = readMultistatus(answer.body, answer.url);
        if (!multistatus || multistatus->responses.isEmpty()) {
            return std::nullopt;
        }
        listed_ = multistatus->responses;
        // The asked path is matched with or without a trailing slash, so the href "/dav/books/"
        // matches a request for "/dav/books".
        const QString asked = canonicalHref(answer.url.path(QUrl::FullyEncoded), answer.url);
        for (const DavResponse& response : listed_) {
            if (sameCollection(response.href, asked)) {
                return response;
            }
        }
        // With no entry matching the asked address, the first entry stands for it.
        return listed_.first();
    }

    QList<FoundAddressBook> listBooks(const QUrl& home) {
        QList<FoundAddressBook> books;
        if (!propfind(home, "1")) {
            return books;
        }
        for (const DavResponse& response : listed_) {
            if (response.isAddressBook()) {
                // Resolved against the answering URL rather than server_, so a redirected home set
                // yields addresses on the host that listed them.
                books.append({urlAt(lastAnswerUrl_, response.href), nameOf(response)});
            }
        }
        return books;
    }

    static bool sameCollection(const QString& a, const QString& b) {
        // Tolerates exactly one trailing slash of difference: "/a" matches "/a/" but not "/a//".
        return a == b || a + QLatin1Char('/') == b || a == b + QLatin1Char('/');
    }

    static QUrl urlAt(QUrl base, const QString& path) {
        // Query and fragment are cleared so parts of the typed address never leak into the
        // collection URL.
        base.setPath(path, QUrl::TolerantMode);
        base.setQuery(QString());
        base.setFragment(QString());
        return base;
    }

    static QString nameOf(const DavResponse& response) {
        if (!response.displayName.isEmpty()) {
            return response.displayName;
        }
        const QStringList segments = response.href.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Without a display name, the last non-empty path segment is decoded: "/dav/My%20Book/"
        // gives "My Book"; an href with no segments, such as "/", is returned as it is.
        return segments.isEmpty() ? response.href : QUrl::fromPercentEncoding(segments.last().toUtf8());
    }

    // User info is removed so a name or password typed into the address never appears in a
    // message.
    QString shownServer() const { return server_.toDisplayString(QUrl::RemoveUserInfo); }

    QUrl server_;
    DavSession session_;
    QList<DavResponse> listed_;
    QUrl lastAnswerUrl_;
};

} // namespace

QList<FoundAddressBook> findAddressBooks(const QUrl& server, const QString& user, const QString& password,
                                         const QByteArray& pinnedSha256) {
    // Each call builds a fresh Discovery, so no session or listing carries over between searches.
    return Discovery(server, user, password, pinnedSha256).run();
}

std::unique_ptr<AddressBookServer> connectAddressBook(const SyncAccount& account, const QString& password) {
    return std::make_unique<CardDavClient>(account.addressBook,
                                           std::make_unique<DavSession>(account.user, password, account.pinnedSha256));
}

} // namespace davsync
