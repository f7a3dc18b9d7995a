/*
 * Tests address book discovery through findAddressBooks. From any address a user may type, it must
 * reach the books on a RadicaleProcess server or a scripted FakeDavServer, following the
 * well-known address, the principal and the home set. On failure it must throw a ServerFailure
 * whose problem and message say what went wrong. failureOf turns a thrown failure into a
 * comparable value, closedPort gives an address that refuses connections, and the constant
 * multistatus bodies script each discovery step. The last test checks certificate pinning for both
 * discovery and connectAddressBook against a server started with TLS.
 */
#include "CardDavConnection.h"
#include "FakeDavServer.h"
#include "RadicaleProcess.h"

#include <QTcpServer>
#include <QtTest>

using namespace davsync;

// Lets QFETCH and QTest::addColumn carry ServerProblem values.
Q_DECLARE_METATYPE(davsync::ServerProblem)

namespace {

// One line per book, display name then URL, sorted so the server's order does not matter.
QStringList found(const QList<FoundAddressBook>& books) {
    QStringList lines;
    for (const FoundAddressBook& book : books) {
        lines.append(book.displayName + QLatin1Char(' ') + book.url.toString());
    }
    lines.sort();
    return lines;
}

// The thrown failure, or a Cancelled one reading "no failure" when the call returns normally, so
// any comparison with an expected problem then fails.
ServerFailure failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServerFailure& failure) {
        return failure;
    }
    return ServerFailure(ServerProblem::Cancelled, QStringLiteral("no failure"));
}

// A port nothing listens on: one the system just gave and took back.
int closedPort() {
    QTcpServer probe;
    // Listening on port 0 lets the system choose a free port; probe closes it when destroyed on
    // return.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Answer at /dav/ naming the principal /dav/principals/anna/.
const QByteArray kPrincipal = R"(<?xml version="1.0"?><multistatus xmlns="DAV:"><response><href>/dav/</href>
<propstat><prop><current-user-principal><href>/dav/principals/anna/</href></current-user-principal></prop>
<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

// The principal's answer naming /dav/home/ as its address book home set.
const QByteArray kHomeSet = R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<response><href>/dav/principals/anna/</href><propstat><prop><C:addressbook-home-set><href>/dav/home/</href>
</C:addressbook-home-set></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

// A home set holding a calendar only.
const QByteArray kNoBooks = R"(<?xml version="1.0"?><multistatus xmlns="DAV:">
<response><href>/dav/home/</href><propstat><prop><resourcetype><collection/></resourcetype></prop>
<status>HTTP/1.1 200 OK</status></propstat></response>
<response><href>/dav/home/cal/</href><propstat><prop><resourcetype><collection/>
<calendar xmlns="urn:ietf:params:xml:ns:caldav"/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat>
</response></multistatus>)";

// The home listing: the home collection itself plus one address book whose name is percent-encoded
// in its href.
const QByteArray kBooks = R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<response><href>/dav/home/</href><propstat><prop><resourcetype><collection/></resourcetype></prop>
<status>HTTP/1.1 200 OK</status></propstat></response>
<response><href>/dav/home/%D0%B4%D1%80%D1%83%D0%B7%D1%8C%D1%8F/</href><propstat><prop><resourcetype><collection/>
<C:addressbook/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

} // namespace

class CardDavDiscoveryTest : public QObject {
    Q_OBJECT

private:
    // Started once with two books for all tests in the case.
    std::unique_ptr<RadicaleProcess> radicale_;

private slots:
    void initTestCase() {
        // Two books, contacts and work, for the rows that expect both.
        radicale_ = std::make_unique<RadicaleProcess>(QStringList{QStringLiteral("contacts"), QStringLiteral("work")});
        QVERIFY2(radicale_->started(), qPrintable(radicale_->failure()));
    }

    // From whatever address the user has: the server, the principal, one book, or a page that is not
    // WebDAV at all (then the well-known address leads on).
    void findsBooksOnRadicale_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("books");
        // Each entry is "displayName key"; findsBooksOnRadicale expands the key to the book's URL.
        const QStringList both{QStringLiteral("contacts contacts"), QStringLiteral("work work")};
        QTest::newRow("server") << QStringLiteral("/") << both;
        QTest::newRow("principal") << QStringLiteral("/anna/") << both;
        QTest::newRow("one book") << QStringLiteral("/anna/work/") << QStringList{QStringLiteral("work work")};
        QTest::newRow("one book without the slash")
            << QStringLiteral("/anna/work") << QStringList{QStringLiteral("work work")};
        // A folder of another user still leads to the logged-in user's two books rather than to an
        // error.
        QTest::newRow("another user's folder") << QStringLiteral("/boris/") << both;
    }

    void findsBooksOnRadicale() {
        QFETCH(QString, path);
        QFETCH(QStringList, books);
        QUrl server = radicale_->url();
        server.setPath(path);
        QStringList expected;
        for (const QString& book : books) {
            // First word as display name, second passed to bookUrl, so "work work" gives "work "
            // followed by the work book's URL.
            expected.append(book.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                            radicale_->bookUrl(book.section(QLatin1Char(' '), 1)).toString());
        }
        // The empty last argument means no pinned certificate.
        QCOMPARE(found(findAddressBooks(server, radicale_->user(), radicale_->password(), {})), expected);
    }

    // RFC 6764: /.well-known/carddav, redirected within the server, then principal and home set.
    void followsWellKnown() {
        FakeDavServer fake([](const FakeDavServer::Request& request) {
            if (request.path == "/.well-known/carddav") {
                // A relative redirect, followed within the same server.
                return FakeDavServer::answer(301, {}, {"Location: /dav/"});
            }
            if (request.path == "/dav/") {
                return FakeDavServer::multistatus(207, kPrincipal);
            }
            if (request.path == "/dav/principals/anna/") {
                return FakeDavServer::multistatus(207, kHomeSet);
            }
            if (request.path == "/dav/home/") {
                return FakeDavServer::multistatus(207, kBooks);
            }
            // Anything else, the root included, is 404, so discovery must move on to the
            // well-known address.
            return FakeDavServer::answer(404);
        });
        const QList<FoundAddressBook> books = findAddressBooks(fake.url("/"), "anna", "pw", {});
        QCOMPARE(books.size(), 1);
        QCOMPARE(books.first().displayName, QStringLiteral("друзья"));
        // The URL is compared in its percent-encoded form.
        QCOMPARE(books.first().url, fake.url("/dav/home/%D0%B4%D1%80%D1%83%D0%B7%D1%8C%D1%8F/"));
        // The last request, the listing of the home set, asks for Depth 1.
        QCOMPARE(fake.requests().last().headers.value("depth"), QByteArray("1"));
    }

    // Each way discovery fails says which: the address, the password, or not an address book server.
    void failures_data() {
        QTest::addColumn<QUrl>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<ServerProblem>("problem");
        QTest::addColumn<QString>("textHas");
        // The last column is a fragment of the user-facing message the failure text must contain.
        QTest::newRow("wrong password") << radicale_->url() << QStringLiteral("неверный")
                                        << ServerProblem::Authentication << QStringLiteral("пароль");
        // A port that refuses connections counts as a wrong address.
        QTest::newRow("refused port") << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))
                                      << radicale_->password() << ServerProblem::Address
                                      << QStringLiteral("не принимает соединения");
        // The reserved .invalid domain never resolves.
        QTest::newRow("no such host") << QUrl(QStringLiteral("http://vellumar-test.invalid/")) << QString()
                                      << ServerProblem::Address << QStringLiteral("не найден");
        // A non-HTTP scheme is a wrong address.
        QTest::newRow("not a web address") << QUrl(QStringLiteral("ftp://127.0.0.1/")) << QString()
                                           << ServerProblem::Address << QStringLiteral("неверен");
    }

    void failures() {
        QFETCH(QUrl, server);
        QFETCH(QString, password);
        QFETCH(ServerProblem, problem);
        QFETCH(QString, textHas);
        const ServerFailure failure = failureOf([&] { findAddressBooks(server, radicale_->user(), password, {}); });
        QCOMPARE(failure.problem, problem);
        QVERIFY2(failure.text.contains(textHas), qPrintable(failure.text));
        // Rows with an empty password are skipped, since every text contains the empty string.
        QVERIFY(password.isEmpty() || !failure.text.contains(password));
    }

    // Servers that answer but keep no address books: a web server, and WebDAV with a calendar only.
    void notCardDav_data() {
        QTest::addColumn<QByteArray>("propfindAnswer");
        QTest::addColumn<QByteArray>("homeAnswer");
        // A server that does not support PROPFIND, a plain web page, and WebDAV whose home set
        // holds only a calendar.
        QTest::newRow("like python's http.server") << FakeDavServer::answer(501) << QByteArray();
        QTest::newRow("a web page") << FakeDavServer::answer(200, "<html><body>Hello</body></html>",
                                                             {"Content-Type: text/html"})
                                    << QByteArray();
        QTest::newRow("calendar only") << FakeDavServer::multistatus(207, kPrincipal)
                                       << FakeDavServer::multistatus(207, kNoBooks);
    }

    void notCardDav() {
        QFETCH(QByteArray, propfindAnswer);
        QFETCH(QByteArray, homeAnswer);
        // The principal always yields kHomeSet; the home set gets the row's homeAnswer; every
        // other path gets propfindAnswer.
        FakeDavServer fake([&](const FakeDavServer::Request& request) {
            if (request.path == "/dav/principals/anna/") {
                return FakeDavServer::multistatus(207, kHomeSet);
            }
            return request.path == "/dav/home/" ? homeAnswer : propfindAnswer;
        });
        const ServerFailure failure = failureOf([&] { findAddressBooks(fake.url("/dav/"), "anna", "pw", {}); });
        // These servers answer, so the problem is NotCardDav, not Address.
        QCOMPARE(failure.problem, ServerProblem::NotCardDav);
        QVERIFY(!failure.text.isEmpty());
    }

    // A self-signed certificate: refused with its fingerprint; accepted once pinned, in either spelling;
    // a pin of another certificate changes nothing.
    void selfSignedCertificate() {
        // The second argument starts the server with TLS, as the https scheme check confirms.
        RadicaleProcess tls({QStringLiteral("contacts")}, true);
        QVERIFY2(tls.started(), qPrintable(tls.failure()));
        QCOMPARE(tls.url().scheme(), QStringLiteral("https"));
        const QByteArray sha256 = tls.certificateSha256();
        // A SHA-256 digest is 32 bytes long.
        QCOMPARE(sha256.size(), 32);

        const ServerFailure untrusted = failureOf([&] { findAddressBooks(tls.url(), tls.user(), tls.password(), {}); });
        QCOMPARE(untrusted.problem, ServerProblem::TlsUntrusted);
        QCOMPARE(untrusted.certificateSha256, sha256);
        // The message shows the fingerprint as upper-case hex with colons, so bytes 0xab and 0x01
        // read "AB:01".
        QVERIFY2(untrusted.text.contains(QString::fromLatin1(sha256.toHex(':').toUpper())), qPrintable(untrusted.text));

        QByteArray otherPin = sha256;
        // Flipping the lowest bit of the first byte gives a pin that differs from the real one in
        // a single bit.
        otherPin[0] = char(otherPin[0] ^ 1);
        const ServerFailure wrongPin =
            failureOf([&] { findAddressBooks(tls.url(), tls.user(), tls.password(), otherPin); });
        QCOMPARE(wrongPin.problem, ServerProblem::TlsUntrusted);
        // The failure reports the server's real fingerprint, not the pin it was given.
        QCOMPARE(wrongPin.certificateSha256, sha256);
        QVERIFY2(wrongPin.text.contains(QStringLiteral("не тот, что был принят раньше")), qPrintable(wrongPin.text));

        const QStringList expected{QStringLiteral("contacts ") + tls.bookUrl(QStringLiteral("contacts")).toString()};
        QCOMPARE(found(findAddressBooks(tls.url(), tls.user(), tls.password(), sha256)), expected);
        // The pin is accepted both as 32 raw bytes and as 64 lower-case hex characters.
        QCOMPARE(found(findAddressBooks(tls.url(), tls.user(), tls.password(), sha256.toHex())), expected);

        // Only the book URL is set, not server, so connectAddressBook works from addressBook
        // alone.
        SyncAccount account;
        account.user = tls.user();
        account.addressBook = tls.bookUrl(QStringLiteral("contacts"));
        account.pinnedSha256 = sha256;
        QVERIFY(connectAddressBook(account, tls.password())->changesSince(QString()).complete);
        // The account's pin governs later connections too, so the wrong pin refuses the same
        // server.
        account.pinnedSha256 = otherPin;
        QCOMPARE(failureOf([&] { connectAddressBook(account, tls.password())->changesSince(QString()); }).problem,
                 ServerProblem::TlsUntrusted);
    }

    // Stops the shared server after the last test.
    void cleanupTestCase() { radicale_.reset(); }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(CardDavDiscoveryTest)
#include "tst_carddavdiscovery.moc"
