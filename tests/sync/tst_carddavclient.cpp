/*
 * Exercises the CardDAV client against two kinds of server. One is a real server started once
 * through RadicaleProcess: each test makes its own address book there with MKCOL, and phoneRequest
 * edits cards apart from the client under test. The other is a FakeDavServer, whose handler lambda
 * returns scripted raw HTTP answers and records every request it receives. Helpers turn client
 * results into sorted href lists, look up ETags, and map a thrown ServerFailure to its
 * ServerProblem so data-driven rows can compare outcomes. Real-server tests check tokens,
 * fetching, conditional writes and threading end to end; fake-server tests pin down headers,
 * batching, paging, fallbacks, redirects and failure mapping.
 */
#include "CardDavConnection.h"
#include "FakeDavServer.h"
#include "RadicaleProcess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QtTest>

using namespace davsync;

// Registers ServerProblem with QMetaType so that QTest::addColumn and QFETCH can carry it as a
// column type in the data-driven tests below.
Q_DECLARE_METATYPE(davsync::ServerProblem)

namespace {

// A phone's plain HTTP requests, made apart from the client under test.
struct PhoneAnswer {
    // Taken from the reply's status attribute, so it stays 0 when no HTTP answer arrived, since an
    // invalid QVariant converts to 0.
    int status = 0;
    // Raw header bytes, quotes included; empty when the reply has no ETag header.
    QByteArray etag;
    QByteArray body;
};

// Makes one blocking request with a manager of its own, spinning a local event loop until the
// reply finishes, so tests read the answer synchronously; Basic credentials are sent up front
// rather than after a challenge.
PhoneAnswer phoneRequest(const RadicaleProcess& server, const QByteArray& method, const QString& path,
                         const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QNetworkAccessManager manager;
    QUrl url = server.url();
    // Callers build paths from plain strings without percent-encoding them first, which
    // TolerantMode accepts.
    url.setPath(path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization",
                         "Basic " + (server.user() + QLatin1Char(':') + server.password()).toUtf8().toBase64());
    // Set on every request, GET and DELETE included; the loop below can still replace it, because
    // setRawHeader overwrites a header of the same name.
    request.setRawHeader("Content-Type", "text/vcard; charset=utf-8");
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // The reply is declared after the manager, so it is destroyed first when the function returns.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QEventLoop loop;
    // Connected before exec so the finished signal, delivered from the event loop, ends the loop.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("ETag"),
            reply->readAll()};
}

// Minimal vCard 3.0 with CRLF line ends; the name fills both FN and the family field of N, so
// renaming a card changes its body and therefore its server ETag.
QByteArray card(const QString& uid, const QString& name) {
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEND:VCARD\r\n")
        .arg(uid, name)
        .toUtf8();
}

// Points at the named book of the server; freshBook later replaces only the path, keeping scheme,
// host and port.
SyncAccount accountOf(const RadicaleProcess& server, const QString& book) {
    SyncAccount account;
    account.server = server.url();
    account.user = server.user();
    account.addressBook = server.bookUrl(book);
    return account;
}

// Sorted so comparisons ignore the order in which the server listed entries.
QStringList hrefsOf(const QList<RemoteEntry>& entries) {
    QStringList hrefs;
    for (const RemoteEntry& entry : entries) {
        hrefs.append(entry.href);
    }
    hrefs.sort();
    return hrefs;
}

// First entry with a matching href wins; an href absent from the list gives an empty string.
QString etagOf(const QList<RemoteEntry>& entries, const QString& href) {
    for (const RemoteEntry& entry : entries) {
        if (entry.href == href) {
            return entry.etag;
        }
    }
    return {};
}

// Exceptions other than ServerFailure are not caught here, so they escape to QtTest and fail the
// test.
ServerProblem problemOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServerFailure& failure) {
        return failure.problem;
    }
    return ServerProblem::Cancelled; // stands for "no failure": the client never raises Cancelled
}

// Fixed user anna and book /dav/book/, the path that kListing, syncAnswer and the multiget hrefs
// all live under.
SyncAccount fakeAccount(const FakeDavServer& fake) {
    SyncAccount account;
    account.server = fake.url();
    account.user = QStringLiteral("anna");
    account.addressBook = fake.url(QStringLiteral("/dav/book/"));
    return account;
}

// A collection listing as a server without collection sync gives it: the collection, a card, a card
// whose name does not say so, a folder inside and a file that is no card.
const QByteArray kListing = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <d:response><d:href>/dav/book/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:addressbook/>
  </d:resourcetype><d:getetag>"book"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/book/a.vcf</d:href><d:propstat><d:prop><d:resourcetype/><d:getetag>"a1"</d:getetag>
  <d:getcontenttype>text/vcard</d:getcontenttype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/book/b</d:href><d:propstat><d:prop><d:resourcetype/><d:getetag>"b1"</d:getetag>
  <d:getcontenttype>text/vcard; charset=utf-8</d:getcontenttype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/book/inner/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype>
  <d:getetag>"i"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/dav/book/notes.txt</d:href><d:propstat><d:prop><d:resourcetype/><d:getetag>"n"</d:getetag>
  <d:getcontenttype>text/plain</d:getcontenttype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";

// A sync-collection answer reporting a.vcf changed with ETag "a2" and carrying the given token,
// for tests that only need a REPORT to succeed.
QByteArray syncAnswer(const QByteArray& token) {
    return FakeDavServer::multistatus(207, R"(<?xml version="1.0"?><multistatus xmlns="DAV:">
<response><href>/dav/book/a.vcf</href><propstat><prop><getetag>"a2"</getetag></prop>
<status>HTTP/1.1 200 OK</status></propstat></response><sync-token>)" +
                                               token + "</sync-token></multistatus>");
}

// A multiget answer with each card asked for.
QByteArray multigetAnswer(const QByteArray& request) {
    // Each requested href is echoed back as a card whose UID is that href, so a test can tell
    // which answer belongs to which request; &#13; is the XML escape of a carriage return, so the
    // decoded body has CRLF line ends.
    QByteArray xml = R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)";
    QXmlStreamReader reader(request);
    while (!reader.atEnd()) {
        // name() is the local name, so any namespace prefix the client uses still matches; hrefs
        // come back in request order.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("href")) {
            const QByteArray href = reader.readElementText().toUtf8();
            xml += "<response><href>" + href +
                   "</href><propstat><prop><getetag>\"e\"</getetag><C:address-data>"
                   "BEGIN:VCARD&#13;\nUID:" +
                   href +
                   "&#13;\nEND:VCARD&#13;\n</C:address-data></prop>"
                   "<status>HTTP/1.1 200 OK</status></propstat></response>";
        }
    }
    return FakeDavServer::multistatus(207, xml + "</multistatus>");
}

} // namespace

// QtTest runs the private slots in declaration order, initTestCase first and cleanupTestCase last,
// so radicale_ exists for every test in between.
class CardDavClientTest : public QObject {
    Q_OBJECT

private:
    // One server shared by all tests, started in initTestCase and stopped by reset in
    // cleanupTestCase.
    std::unique_ptr<RadicaleProcess> radicale_;
    // Collections stay on the shared server between tests, so the counter keeps every freshBook
    // call on a path no earlier MKCOL used.
    int bookCount_ = 0;

    // Each test function gets a collection of its own on the shared server.
    std::unique_ptr<AddressBookServer> freshBook(QString* path = nullptr) {
        // On the third call the name is "book3" and the path "/<user>/book3/", with the server's
        // user name filled in.
        const QString name = QStringLiteral("book%1").arg(++bookCount_);
        const QString bookPath = QStringLiteral("/%1/%2/").arg(radicale_->user(), name);
        const QByteArray mkcol =
            R"(<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>)";
        // The MKCOL body sets the resource type to an address book; any status but 201 yields
        // nullptr, which each caller checks with QVERIFY(book).
        if (phoneRequest(*radicale_, "MKCOL", bookPath, mkcol).status != 201) {
            return nullptr;
        }
        if (path) {
            *path = bookPath;
        }
        SyncAccount account = accountOf(*radicale_, QStringLiteral("contacts"));
        account.addressBook.setPath(bookPath);
        // Returns the client for the new collection, logged in with the server's password.
        return connectAddressBook(account, radicale_->password());
    }

private slots:
    // If the server does not start, QtTest skips every remaining test and reports the
    // RadicaleProcess failure text.
    void initTestCase() {
        radicale_ = std::make_unique<RadicaleProcess>();
        QVERIFY2(radicale_->started(), qPrintable(radicale_->failure()));
    }

    // Even an empty collection must yield a complete list and a non-empty token, so the next sync
    // can ask for differences only.
    void emptyCollectionHasNoCards() {
        std::unique_ptr<AddressBookServer> book = freshBook();
        QVERIFY(book);
        const ChangeList changes = book->changesSince(QString());
        QVERIFY(changes.changed.isEmpty());
        QVERIFY(changes.removed.isEmpty());
        QVERIFY(changes.complete);
        QVERIFY(!changes.newToken.isEmpty());
    }

    // A phone adds, changes and deletes; the token tells exactly that, the empty token the whole list.
    void changesSinceToken() {
        QString path;
        std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        // Three cards exist before the first listing; each PUT to a new path must answer 201.
        for (const char* uid : {"keep", "edit", "drop"}) {
            QCOMPARE(phoneRequest(*radicale_, "PUT", path + uid + ".vcf", card(uid, uid)).status, 201);
        }
        const ChangeList first = book->changesSince(QString());
        QCOMPARE(hrefsOf(first.changed), (QStringList{path + "drop.vcf", path + "edit.vcf", path + "keep.vcf"}));
        // With the empty token the answer is the whole list, so complete is true.
        QVERIFY(first.complete);

        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "edit.vcf", card("edit", "Правка")).status, 201);
        QCOMPARE(phoneRequest(*radicale_, "DELETE", path + "drop.vcf").status, 200);
        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "new.vcf", card("new", "Новый")).status, 201);

        const ChangeList since = book->changesSince(first.newToken);
        QCOMPARE(hrefsOf(since.changed), (QStringList{path + "edit.vcf", path + "new.vcf"}));
        QCOMPARE(since.removed, QStringList{path + "drop.vcf"});
        // With a token the answer holds only differences, and the dropped card appears in removed;
        // complete is false.
        QVERIFY(!since.complete);
        QVERIFY(since.newToken != first.newToken);
        // The edit changed the body, so the server gave edit.vcf a new ETag.
        QVERIFY(etagOf(since.changed, path + "edit.vcf") != etagOf(first.changed, path + "edit.vcf"));

        // Asking again with the newest token reports nothing, because nothing changed since.
        const ChangeList nothing = book->changesSince(since.newToken);
        QVERIFY(nothing.changed.isEmpty());
        QVERIFY(nothing.removed.isEmpty());

        // The empty token again lists everything that exists now, so drop.vcf is gone and new.vcf
        // is there.
        const ChangeList whole = book->changesSince(QString());
        QCOMPARE(hrefsOf(whole.changed), (QStringList{path + "edit.vcf", path + "keep.vcf", path + "new.vcf"}));
        QVERIFY(whole.complete);
    }

    // 250 cards come back whole in batches, each with the ETag the list gave; a card gone is missing.
    void fetchInBatches() {
        QString path;
        std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        // 250 is more than the 100 hrefs per multiget request that fetchSplitsIntoBatches checks,
        // so fetch needs three requests here.
        const int count = 250;
        for (int i = 0; i < count; ++i) {
            // Zero-padded to three digits, for example 7 gives "c007", so the hrefs sort in the
            // same order as the numbers.
            const QString uid = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(phoneRequest(*radicale_, "PUT", path + uid + ".vcf", card(uid, "Имя " + uid)).status, 201);
        }
        const ChangeList list = book->changesSince(QString());
        QCOMPARE(list.changed.size(), count);
        QStringList hrefs = hrefsOf(list.changed);
        // An href that never existed is simply left out of the result, with no failure, so the
        // count stays 250.
        hrefs.append(path + "never-there.vcf");
        const QList<RemoteCard> cards = book->fetch(hrefs);
        QCOMPARE(cards.size(), count);
        QSet<QString> seen;
        for (const RemoteCard& fetched : cards) {
            // UID from the href: last path segment minus the four characters of ".vcf", so
            // ".../c042.vcf" gives "c042".
            const QString uid = fetched.href.section(QLatin1Char('/'), -1).chopped(4);
            QVERIFY2(fetched.body.contains(QStringLiteral("FN:Имя %1").arg(uid).toUtf8()), qPrintable(fetched.href));
            // The ETag that fetch returns must equal the one the listing gave for the same href.
            QCOMPARE(fetched.etag, etagOf(list.changed, fetched.href));
            seen.insert(fetched.href);
        }
        // 250 distinct hrefs prove no card came back twice.
        QCOMPARE(seen.size(), count);
    }

    // Conditional writes: a new card only where none is, a change only over the ETag we know.
    void conditionalPutAndRemove() {
        QString path;
        std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        // For a plain UID the href is the collection path plus the UID and ".vcf".
        const QString href = book->hrefForUid(QStringLiteral("ours"));
        QCOMPARE(href, path + "ours.vcf");
        // An empty ETag means create only where nothing exists yet; the result is the new card's
        // ETag, and it matches the one the listing shows.
        const QString created = book->put(href, card("ours", "Наш"), QString());
        QVERIFY(!created.isEmpty());
        QCOMPARE(etagOf(book->changesSince(QString()).changed, href), created);

        // A second create on the same href finds the card already there and fails the
        // precondition.
        QCOMPARE(problemOf([&] { book->put(href, card("ours", "Дважды"), QString()); }),
                 ServerProblem::PreconditionFailed);

        // The phone overwrites the card, so the ETag the client knows is now stale.
        const PhoneAnswer phone = phoneRequest(*radicale_, "PUT", href, card("ours", "С телефона"));
        QCOMPARE(phone.status, 201);
        // Both a change and a removal over the stale ETag fail, and the phone's version stays on
        // the server.
        QCOMPARE(problemOf([&] { book->put(href, card("ours", "Поверх"), created); }),
                 ServerProblem::PreconditionFailed);
        QCOMPARE(problemOf([&] { book->remove(href, created); }), ServerProblem::PreconditionFailed);
        QVERIFY(book->fetch({href}).value(0).body.contains("FN:С телефона"));

        // The ETag from the phone's PUT answer is the current one.
        const QString current = QString::fromLatin1(phone.etag);
        const QString changed = book->put(href, card("ours", "Поверх"), current);
        QVERIFY(!changed.isEmpty() && changed != current);
        // Removal over the current ETag succeeds, so a fetch finds nothing.
        book->remove(href, changed);
        QVERIFY(book->fetch({href}).isEmpty());
        QCOMPARE(problemOf([&] { book->remove(href, changed); }), ServerProblem::Cancelled); // already gone
    }

    // The address made for a UID is the one the server lists the card under afterwards, whatever the
    // UID holds; the card's UTF-8 comes back as it went.
    void hrefForUidMatchesTheList_data() {
        QTest::addColumn<QString>("uid");
        // Rows cover UIDs with a colon, non-ASCII letters, a space and an at sign, and a plus and
        // an ampersand, all of which hrefForUid must turn into a path the server lists unchanged.
        QTest::newRow("uuid") << QStringLiteral("urn:uuid:2f1c7c1e-8b39-4a53-9d2e-0d1b6c1d9a11");
        QTest::newRow("Cyrillic") << QStringLiteral("Контакт-17");
        QTest::newRow("space and at sign") << QStringLiteral("a b@example.org");
        QTest::newRow("plus and ampersand") << QStringLiteral("x+y&z");
    }

    void hrefForUidMatchesTheList() {
        QFETCH(QString, uid);
        std::unique_ptr<AddressBookServer> book = freshBook();
        QVERIFY(book);
        const QString href = book->hrefForUid(uid);
        const QByteArray body = card(uid, QStringLiteral("Щёкина Алёна"));
        // The returned ETag is not needed here; any failure throws and fails the test.
        book->put(href, body, QString());
        const QList<RemoteEntry> listed = book->changesSince(QString()).changed;
        // An exact string comparison, so the escaping hrefForUid chose must match the form the
        // server lists.
        QCOMPARE(hrefsOf(listed), QStringList{href});
        const QList<RemoteCard> fetched = book->fetch({href});
        QCOMPARE(fetched.size(), 1);
        QVERIFY(fetched.first().body.contains(QStringLiteral("FN:Щёкина Алёна").toUtf8()));
        // The UID line survives the round trip byte for byte, in UTF-8.
        QVERIFY(fetched.first().body.contains(("UID:" + uid).toUtf8()));
    }

    // A sync runs on a thread of its own, without an event loop: the client made, used and dropped there.
    void worksOnAThreadWithoutEventLoop() {
        QString path;
        const std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "t.vcf", card("t", "Поток")).status, 201);
        // Built on the test thread and captured by reference; the lambda only reads it.
        SyncAccount account = accountOf(*radicale_, QStringLiteral("contacts"));
        account.addressBook.setPath(path);
        QList<RemoteCard> fetched;
        QString failure;
        // QThread::create runs the lambda directly in run() without exec, so the thread has no
        // event loop; the client is created, used and destroyed inside it, and an error text is
        // carried back to the test thread through failure.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                const std::unique_ptr<AddressBookServer> own = connectAddressBook(account, radicale_->password());
                fetched = own->fetch(hrefsOf(own->changesSince(QString()).changed));
            } catch (const ServerFailure& error) {
                failure = error.text;
            }
        }));
        worker->start();
        // wait() with no timeout blocks until the lambda returns; it gives true once the thread
        // has finished.
        QVERIFY(worker->wait());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(fetched.size(), 1);
        QVERIFY(fetched.first().body.contains(QStringLiteral("FN:Поток").toUtf8()));
    }

    // A card with properties the book does not map comes back from multiget with the very bytes the
    // server gives a phone on GET.
    void fetchGivesTheServersBytes() {
        QString path;
        const std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        // Escaped newline and comma, a grouped item1.TEL and an X- property, in UTF-8.
        const QByteArray phoneCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:odd\r\nFN:Ёлкин\r\nORG:ООО «Ромашка»\r\n"
                                     "NOTE:строка\\nвторая\\, с запятой\r\nitem1.TEL;TYPE=CELL:+7 900\r\n"
                                     "X-PHONETIC-LAST-NAME:Yolkin\r\nEND:VCARD\r\n";
        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "odd.vcf", phoneCard).status, 201);
        // The comparison uses the server's own GET answer, not phoneCard, because the server may
        // store the bytes differently from what was sent.
        const PhoneAnswer get = phoneRequest(*radicale_, "GET", path + "odd.vcf");
        QCOMPARE(get.status, 200);
        const QList<RemoteCard> fetched = book->fetch({path + "odd.vcf"});
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched.first().body, get.body);
        // The server's ETag header bytes, read as Latin-1 like the client's ETags.
        QCOMPARE(fetched.first().etag, QString::fromLatin1(get.etag));
    }

    void wrongPassword() {
        const std::unique_ptr<AddressBookServer> book =
            connectAddressBook(accountOf(*radicale_, QStringLiteral("contacts")), QStringLiteral("неверный"));
        try {
            book->changesSince(QString());
            // Reached only if changesSince returned without throwing.
            QFAIL("a wrong password was accepted");
        } catch (const ServerFailure& failure) {
            QCOMPARE(failure.problem, ServerProblem::Authentication);
            QCOMPARE(failure.httpStatus, 401);
            // The message shown to the user must not echo the password.
            QVERIFY(!failure.text.contains(QStringLiteral("неверный")));
        }
    }

    // A server that goes away between two calls of a sync is a network failure, not a wrong address.
    void serverStoppedMidway() {
        // A server of its own, so stopping it leaves the shared server running for the other
        // tests.
        RadicaleProcess own;
        QVERIFY2(own.started(), qPrintable(own.failure()));
        const std::unique_ptr<AddressBookServer> book =
            connectAddressBook(accountOf(own, QStringLiteral("contacts")), own.password());
        // Taken while the server is up, to supply a valid token for the call after it stops.
        const ChangeList list = book->changesSince(QString());
        own.stop();
        // Discovery counts a refused port as Address, but a server that already answered once and
        // then goes away counts as Network.
        QCOMPARE(problemOf([&] { book->fetch({own.bookUrl("contacts").path() + "a.vcf"}); }), ServerProblem::Network);
        QCOMPARE(problemOf([&] { book->changesSince(list.newToken); }), ServerProblem::Network);
    }

    // Servers without collection sync, or not for this collection: the whole list by PROPFIND.
    void withoutCollectionSync_data() {
        QTest::addColumn<QByteArray>("reportAnswer");
        // Status answers a server may give a sync REPORT it does not support; 403 counts only with
        // a supported-report error body.
        QTest::newRow("501") << FakeDavServer::answer(501);
        QTest::newRow("400") << FakeDavServer::answer(400);
        QTest::newRow("405") << FakeDavServer::answer(405);
        QTest::newRow("403 supported-report")
            << FakeDavServer::answer(403, "<error xmlns=\"DAV:\"><supported-report/></error>");
        QTest::newRow("409") << FakeDavServer::answer(409);
    }

    void withoutCollectionSync() {
        QFETCH(QByteArray, reportAnswer);
        // The row's answer goes to REPORT, and every other request gets kListing.
        FakeDavServer fake([&](const FakeDavServer::Request& request) {
            return request.method == "REPORT" ? reportAnswer : FakeDavServer::multistatus(207, kListing);
        });
        // A token is given, but after the failed REPORT it is ignored and the whole list is read.
        const ChangeList changes = connectAddressBook(fakeAccount(fake), "pw")->changesSince(QStringLiteral("t1"));
        QVERIFY(changes.complete);
        // A PROPFIND listing carries no sync token, so newToken stays empty.
        QVERIFY(changes.newToken.isEmpty());
        // b is kept for its vCard content type although its name lacks .vcf; the collection
        // itself, the inner folder and notes.txt are left out.
        QCOMPARE(hrefsOf(changes.changed), (QStringList{"/dav/book/a.vcf", "/dav/book/b"}));
        // The ETag keeps its quotes as listed.
        QCOMPARE(etagOf(changes.changed, "/dav/book/b"), QStringLiteral("\"b1\""));
        // Exactly one failed REPORT, then one PROPFIND with Depth 1, which lists only direct
        // members of the collection.
        QCOMPARE(fake.requests().size(), 2);
        QCOMPARE(fake.requests().at(1).method, QByteArray("PROPFIND"));
        QCOMPARE(fake.requests().at(1).headers.value("depth"), QByteArray("1"));
    }

    // A token the server has forgotten: the whole list again through collection sync, with a new token.
    void forgottenToken() {
        FakeDavServer fake([](const FakeDavServer::Request& request) {
            // Only a request carrying the token "old" gets the 403 valid-sync-token error; any
            // other request gets a sync answer with token "new".
            if (request.body.contains("<d:sync-token>old</d:sync-token>")) {
                return FakeDavServer::answer(403, "<D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>");
            }
            return syncAnswer("new");
        });
        const ChangeList changes = connectAddressBook(fakeAccount(fake), "pw")->changesSince(QStringLiteral("old"));
        QVERIFY(changes.complete);
        QCOMPARE(changes.newToken, QStringLiteral("new"));
        QCOMPARE(hrefsOf(changes.changed), QStringList{"/dav/book/a.vcf"});
        // The refused REPORT and one more REPORT, with no PROPFIND in between.
        QCOMPARE(fake.requests().size(), 2);
    }

    // A collection sync answer cut into pages: each page's token asks for the next; together they are
    // the whole list, with a change on a later page winning over an earlier one.
    void syncInPages() {
        // A 507 response on the collection href marks a page as cut short; the last page, with
        // more false, has none.
        const auto page = [](const QByteArray& entries, const QByteArray& token, bool more) {
            return FakeDavServer::multistatus(
                207, R"(<?xml version="1.0"?><multistatus xmlns="DAV:">)" + entries +
                         (more ? "<response><href>/dav/book/</href><status>HTTP/1.1 507 Insufficient Storage</status>"
                                 "</response>"
                               : "") +
                         "<sync-token>" + token + "</sync-token></multistatus>");
        };
        // Shadows the namespace card() inside this test; it builds one response element with the
        // given ETag.
        const auto card = [](const QByteArray& name, const QByteArray& etag) {
            return "<response><href>/dav/book/" + name + "</href><propstat><prop><getetag>" + etag +
                   "</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response>";
        };
        FakeDavServer fake([&](const FakeDavServer::Request& request) {
            // The first request carries the empty token; each later one carries the token of the
            // page before.
            if (request.body.contains("<d:sync-token></d:sync-token>")) {
                return page(card("a.vcf", "\"a1\"") + card("b.vcf", "\"b1\""), "p1", true);
            }
            if (request.body.contains("<d:sync-token>p1</d:sync-token>")) {
                return page(card("c.vcf", "\"c1\"") + card("a.vcf", "\"a2\""), "p2", true);
            }
            if (request.body.contains("<d:sync-token>p2</d:sync-token>")) {
                return page(card("d.vcf", "\"d1\""), "p3", false);
            }
            // An unexpected token gets a 500, which would throw and fail the test.
            return FakeDavServer::answer(500);
        });
        const ChangeList changes = connectAddressBook(fakeAccount(fake), "pw")->changesSince(QString());
        QVERIFY(changes.complete);
        // The token of the last page, which is whole, becomes the token for the next sync.
        QCOMPARE(changes.newToken, QStringLiteral("p3"));
        QCOMPARE(hrefsOf(changes.changed),
                 (QStringList{"/dav/book/a.vcf", "/dav/book/b.vcf", "/dav/book/c.vcf", "/dav/book/d.vcf"}));
        // a.vcf appears on pages one and two; the later ETag "a2" replaces "a1", and the href is
        // listed only once.
        QCOMPARE(etagOf(changes.changed, "/dav/book/a.vcf"), QStringLiteral("\"a2\""));
        // One request per page: three pages, three requests.
        QCOMPARE(fake.requests().size(), 3);
    }

    // Cut short with no token to go on: the whole list by PROPFIND, never the first page taken for all.
    void syncCutShortWithoutAWayOn() {
        FakeDavServer fake([](const FakeDavServer::Request& request) {
            if (request.method == "PROPFIND") {
                return FakeDavServer::multistatus(207, kListing);
            }
            // Every REPORT gets a cut-short page whose token equals the one sent, so following it
            // would ask the same thing forever; the client must fall back to PROPFIND.
            return FakeDavServer::multistatus(
                207, R"(<?xml version="1.0"?><multistatus xmlns="DAV:"><response><href>/dav/book/</href>
<status>HTTP/1.1 507 Insufficient Storage</status></response><sync-token>same</sync-token></multistatus>)");
        });
        const ChangeList changes = connectAddressBook(fakeAccount(fake), "pw")->changesSince(QStringLiteral("same"));
        QVERIFY(changes.complete);
        // The result is kListing's cards, not the empty page.
        QCOMPARE(hrefsOf(changes.changed), (QStringList{"/dav/book/a.vcf", "/dav/book/b"}));
    }

    // The password goes with every request, without waiting for a 401.
    void authorizationOnEveryRequest() {
        FakeDavServer fake([](const FakeDavServer::Request& request) {
            // REPORT gets a sync answer, while PUT and DELETE get 201 with an ETag, so all three
            // calls succeed.
            return request.method == "REPORT" ? syncAnswer("t") : FakeDavServer::answer(201, {}, {"ETag: \"x\""});
        });
        const std::unique_ptr<AddressBookServer> book = connectAddressBook(fakeAccount(fake), "Пароль");
        book->changesSince(QString());
        // The fake does not read bodies, so a fragment is enough.
        book->put("/dav/book/a.vcf", "BEGIN:VCARD", QString());
        book->remove("/dav/book/a.vcf", "\"x\"");
        QCOMPARE(fake.requests().size(), 3);
        for (const FakeDavServer::Request& request : fake.requests()) {
            // A non-ASCII password is encoded as UTF-8 before base64, and the same header appears
            // on all three requests.
            QCOMPARE(request.headers.value("authorization"),
                     "Basic " + QStringLiteral("anna:Пароль").toUtf8().toBase64());
        }
    }

    void fetchSplitsIntoBatches() {
        QList<int> batchSizes;
        FakeDavServer fake([&](const FakeDavServer::Request& request) {
            // Counts the href elements with the d: prefix in each multiget body, so batch sizes
            // are 100, 100 and 50 for 250 hrefs.
            batchSizes.append(int(request.body.count("<d:href>")));
            return multigetAnswer(request.body);
        });
        QStringList hrefs;
        for (int i = 0; i < 250; ++i) {
            hrefs.append(QStringLiteral("/dav/book/%1.vcf").arg(i));
        }
        const QList<RemoteCard> cards = connectAddressBook(fakeAccount(fake), "pw")->fetch(hrefs);
        QCOMPARE(batchSizes, (QList<int>{100, 100, 50}));
        QCOMPARE(cards.size(), 250);
        // Order is kept across batches: the last card answers the last href.
        QCOMPARE(cards.at(249).href, QStringLiteral("/dav/book/249.vcf"));
        // The XML-escaped carriage returns come back as CRLF in the body.
        QCOMPARE(cards.at(249).body, QByteArray("BEGIN:VCARD\r\nUID:/dav/book/249.vcf\r\nEND:VCARD\r\n"));
        QCOMPARE(cards.at(249).etag, QStringLiteral("\"e\""));
    }

    // What a PUT sends for a new card and for a change, and which ETag of the answer is worth keeping.
    void putHeadersAndEtag_data() {
        QTest::addColumn<QString>("ifMatch");
        QTest::addColumn<QByteArray>("etagHeader");
        QTest::addColumn<QString>("returned");
        // An empty ifMatch means creating a new card; otherwise it is the ETag the change goes
        // over.
        QTest::newRow("new, strong ETag") << QString() << QByteArray("ETag: \"n1\"") << "\"n1\"";
        QTest::newRow("change, strong ETag") << "\"o1\"" << QByteArray("ETag: \"n2\"") << "\"n2\"";
        QTest::newRow("no ETag") << "\"o1\"" << QByteArray("X-None: 1") << QString();
        // The row name gives the reason: a weak ETag from a PUT is not kept, so put returns an
        // empty string.
        QTest::newRow("weak ETag: the server rewrote the card")
            << QString() << QByteArray("ETag: W/\"n3\"") << QString();
    }

    void putHeadersAndEtag() {
        QFETCH(QString, ifMatch);
        QFETCH(QByteArray, etagHeader);
        QFETCH(QString, returned);
        // Every request gets 204 with the row's header line.
        FakeDavServer fake([&](const FakeDavServer::Request&) { return FakeDavServer::answer(204, {}, {etagHeader}); });
        const QByteArray body = QStringLiteral("BEGIN:VCARD\r\nFN:Ёж\r\nEND:VCARD\r\n").toUtf8();
        // The path is already percent-encoded and must reach the server unchanged.
        QCOMPARE(connectAddressBook(fakeAccount(fake), "pw")->put("/dav/book/%D0%B0.vcf", body, ifMatch), returned);
        const FakeDavServer::Request& sent = fake.requests().at(0);
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QByteArray("/dav/book/%D0%B0.vcf"));
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.headers.value("content-type"), QByteArray("text/vcard; charset=utf-8"));
        // A missing header compares as empty, so If-Match is sent only for a change and
        // If-None-Match "*" only for a new card.
        QCOMPARE(sent.headers.value("if-match"), ifMatch.toLatin1());
        QCOMPARE(sent.headers.value("if-none-match"), ifMatch.isEmpty() ? QByteArray("*") : QByteArray());
    }

    // Each answer a call cannot use becomes the failure that says why.
    void failuresByAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("call"); // 0 changesSince, 1 put, 2 remove, 3 fetch
        QTest::addColumn<ServerProblem>("problem");
        QTest::newRow("put 412") << FakeDavServer::answer(412) << 1 << ServerProblem::PreconditionFailed;
        QTest::newRow("remove 412") << FakeDavServer::answer(412) << 2 << ServerProblem::PreconditionFailed;
        QTest::newRow("put 401") << FakeDavServer::answer(401) << 1 << ServerProblem::Authentication;
        QTest::newRow("list 401") << FakeDavServer::answer(401) << 0 << ServerProblem::Authentication;
        // On a PUT, 403 counts as Authentication, unlike the 403 with supported-report that a sync
        // REPORT falls back from.
        QTest::newRow("put 403") << FakeDavServer::answer(403) << 1 << ServerProblem::Authentication;
        QTest::newRow("put 500") << FakeDavServer::answer(500) << 1 << ServerProblem::Server;
        QTest::newRow("remove 500") << FakeDavServer::answer(500) << 2 << ServerProblem::Server;
        QTest::newRow("list 500") << FakeDavServer::answer(500) << 0 << ServerProblem::Server;
        QTest::newRow("list 404") << FakeDavServer::answer(404) << 0 << ServerProblem::NotFound;
        // A 207 whose body is not a multistatus is the server's fault, not the network's.
        QTest::newRow("fetch 207 not XML") << FakeDavServer::multistatus(207, "<html>") << 3 << ServerProblem::Server;
        // An empty answer gives the client no status line at all, which counts as a network
        // failure.
        QTest::newRow("cut before the answer") << QByteArray() << 1 << ServerProblem::Network;
        // Content-Length promises 500 bytes but fewer arrive, so the cut body is a network failure
        // rather than a parse error.
        QTest::newRow("cut inside the body")
            << QByteArray("HTTP/1.1 207 Multi-Status\r\nContent-Length: 500\r\n\r\n<multistatus") << 3
            << ServerProblem::Network;
    }

    void failuresByAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(int, call);
        QFETCH(ServerProblem, problem);
        FakeDavServer fake([&](const FakeDavServer::Request&) { return answer; });
        const std::unique_ptr<AddressBookServer> book = connectAddressBook(fakeAccount(fake), "pw");
        // Indexed by the row's call column; put and remove pass the ETag "1".
        const QList<std::function<void()>> calls{
            [&] { book->changesSince(QString()); }, [&] { book->put("/dav/book/a.vcf", "x", "\"1\""); },
            [&] { book->remove("/dav/book/a.vcf", "\"1\""); }, [&] { book->fetch({"/dav/book/a.vcf"}); }};
        QCOMPARE(problemOf(calls.at(call)), problem);
    }

    // A redirect within the server is followed with the same request; to another server it is not.
    void redirects() {
        // This server answers with success, so following the redirect to it would make the call
        // succeed instead of failing.
        FakeDavServer elsewhere([](const FakeDavServer::Request&) { return syncAnswer("x"); });
        FakeDavServer fake([&](const FakeDavServer::Request& request) {
            if (request.path == "/dav/book/") {
                // A relative redirect stays within the same server and is followed.
                return FakeDavServer::answer(301, {}, {"Location: /dav/moved/"});
            }
            if (request.path == "/dav/moved/") {
                // A 308 to an absolute URL on another server is not followed; the 308 itself ends
                // the call as Server.
                return FakeDavServer::answer(308, {}, {"Location: " + elsewhere.url("/dav/book/").toEncoded()});
            }
            return FakeDavServer::answer(500);
        });
        QCOMPARE(problemOf([&] { connectAddressBook(fakeAccount(fake), "pw")->changesSince(QString()); }),
                 ServerProblem::Server);
        // Two requests: the original and the one after the 301, with the same method and body, so
        // the redirect was not turned into a GET.
        QCOMPARE(fake.requests().size(), 2);
        QCOMPARE(fake.requests().at(1).method, QByteArray("REPORT"));
        QCOMPARE(fake.requests().at(1).body, fake.requests().at(0).body);
        // The other server was never contacted.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // Stops the shared server after the last test.
    void cleanupTestCase() { radicale_.reset(); }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(CardDavClientTest)
#include "tst_carddavclient.moc"
