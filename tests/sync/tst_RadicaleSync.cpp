/*
 * Runs the shared sync scenarios and several fault cases against a real Radicale server, started
 * once for the whole test case, with a fresh address book made by MKCOL for every test. Each test
 * connects a davsync client to that book and binds a SyncBench's folder to the collection. It then
 * drives syncs through the bench and checks the book, the server's cards and the returned
 * SyncSummary. plainRequest acts as a second client speaking raw HTTP, so tests can put cards and
 * read back exactly what the server stores; readByVobject hands such cards to Python's vobject to
 * see them as another reader would. ListingOnly wraps the client so the same scenarios also run as
 * though the server had no collection sync.
 */
#include "CardContact.h"
#include "CardDavConnection.h"
#include "RadicaleProcess.h"
#include "SyncLedger.h"
#include "SyncScenarios.h"
#include "VCardParser.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using davsync::ServerFailure;
using davsync::ServerProblem;
using davsync::SyncAccount;
using davsync::SyncSummary;

namespace {

// Status and body of one raw request; status stays 0 when the reply carries no HTTP status, as
// when no connection was made.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// A request as a phone makes it: plain HTTP with basic authentication, apart from the client under test.
HttpAnswer plainRequest(const RadicaleProcess& server, const QByteArray& method, const QString& path,
                        const QByteArray& body = {}, const QByteArray& contentType = "text/vcard; charset=utf-8") {
    // The manager serves this single request; the reply, declared after it, is destroyed first
    // when the function returns.
    QNetworkAccessManager manager;
    QUrl url = server.url();
    // Only the path part of the server's URL is replaced; scheme, host and port stay as the server
    // gives them.
    url.setPath(path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    // Basic credentials are built by hand as base64 of UTF-8 "user:password" and sent on the first
    // request, with no wait for a 401 challenge.
    request.setRawHeader("Authorization",
                         "Basic " + (server.user() + QLatin1Char(':') + server.password()).toUtf8().toBase64());
    // Sent on every method, GET included; only freshBook's MKCOL passes its own XML type.
    request.setRawHeader("Content-Type", contentType);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    // A local event loop runs until finished fires, so the call is synchronous for the caller.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Error replies still yield their status and body; callers check the status themselves.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// The content lines of a card as the server serves it, unfolded, without the revision stamp.
QList<QByteArray> cardLines(const QByteArray& card) {
    // Only the first parsed card counts; value(0) gives an empty card, and so an empty list, when
    // nothing parses.
    QList<QByteArray> lines;
    for (const interchange::VCardProperty& property : interchange::parseVCards(card).cards.value(0).properties) {
        // REV is left out so that a changed revision stamp alone never shows as a difference
        // between two reads.
        if (property.name != "REV") {
            lines.append(property.rawLine.toByteArray());
        }
    }
    return lines;
}

// Lines of the first list that are absent from the second, in order and by exact bytes. E.g. {A,
// B, C} against {A, B2, C} gives {B}; with the arguments swapped it gives {B2}.
QList<QByteArray> linesMissingFrom(const QList<QByteArray>& lines, const QList<QByteArray>& other) {
    QList<QByteArray> missing;
    for (const QByteArray& line : lines) {
        if (!other.contains(line)) {
            missing.append(line);
        }
    }
    return missing;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An empty array both for a file that cannot be opened and for an empty file; tests compare
    // contents only.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A contact with every field set, all varied by the suffix; the suffix is also the day of a
// February 1980 birthday, so it must be a number from 1 to 29. E.g. "11" gives 11 Feb 1980, phones
// ending 00-11 and a second mail on a Cyrillic domain.
store::ContactValues fullContact(const QString& fio, const QString& suffix) {
    store::ContactValues values =
        contact(fio, "+7 910 000-00-" + suffix, "first" + suffix + "@example.org", QDate(1980, 2, suffix.toInt()));
    values.tel2 = "+7 911 000-00-" + suffix;
    values.tel3 = "+7 912 000-00-" + suffix;
    values.mail2 = "второй" + suffix + "@пример.рф";
    values.mail3 = "third" + suffix + "@example.org";
    values.adrLines = QStringList{"ул. Тверская, д. " + suffix, "Москва"};
    return values;
}

// What Python's vobject reads from a card: the fields a phone shows, one JSON object.
const char* const kVobjectReader = R"(import json, sys, vobject
card = vobject.readOne(open(sys.argv[1], encoding="utf-8").read())
def values(name):
    return [str(p.value) for p in card.contents.get(name, [])]
n = card.n.value
print(json.dumps({"fn": card.fn.value, "family": n.family, "given": n.given, "additional": n.additional,
                  "tel": values("tel"), "email": values("email"),
                  "bday": values("bday"), "street": [a.value.street for a in card.contents.get("adr", [])],
                  "uid": card.uid.value}, ensure_ascii=False))
)";

// Writes the card to a temporary file, runs python3 with the reader script on it and parses the
// JSON it prints. A failed write, a run longer than 60 seconds or a non-zero exit stores the
// reason in failure (Python's stderr for the last two) and returns an empty object. On success
// failure is not touched, so callers pass an empty string and test it; failure must not be null.
QJsonObject readByVobject(const QByteArray& card, QString* failure) {
    QTemporaryDir folder;
    const QString path = folder.filePath("card.vcf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(card) != card.size()) {
        *failure = "cannot write " + path;
        return {};
    }
    // Closing flushes the card to disk before Python opens the file.
    file.close();
    QProcess python;
    // The interpreter is at a fixed path and needs vobject installed for the script's import to
    // succeed.
    python.start("/usr/bin/python3", {"-c", kVobjectReader, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *failure = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // Output that is not a JSON object gives an empty object, and the field checks then fail.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A value that is not an array gives an empty list, as a missing key does; non-string elements
// become empty strings.
QStringList strings(const QJsonValue& array) {
    QStringList list;
    for (const QJsonValue& value : array.toArray()) {
        list.append(value.toString());
    }
    return list;
}

// The collection as a server without collection sync shows it: every look at it is the whole list with
// the ETags (the client's PROPFIND), whatever token the sync holds.
class ListingOnly : public davsync::AddressBookServer {
public:
    // Holds only a reference, so the wrapped client must outlive this wrapper.
    explicit ListingOnly(davsync::AddressBookServer& server) : server_(server) {}

    // The token passed in is ignored: the wrapped server is always asked for changes since the
    // empty token, and the new token is cleared, so the sync never holds a token and must compare
    // every ETag on each run.
    davsync::ChangeList changesSince(const QString&) override {
        davsync::ChangeList whole = server_.changesSince({});
        whole.newToken.clear();
        return whole;
    }
    // Every other call passes straight through, so writes still reach the real server.
    QList<davsync::RemoteCard> fetch(const QStringList& hrefs) override { return server_.fetch(hrefs); }
    QString put(const QString& href, const QByteArray& card, const QString& ifMatch) override {
        return server_.put(href, card, ifMatch);
    }
    void remove(const QString& href, const QString& ifMatch) override { server_.remove(href, ifMatch); }
    QString hrefForUid(const QString& uid) const override { return server_.hrefForUid(uid); }

private:
    davsync::AddressBookServer& server_;
};

} // namespace

// The scenarios of the sync against a real server: Radicale on the loopback, a fresh address book for each.
class TestRadicaleSync : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and shared by every test; each test isolates itself by working in
    // its own fresh book.
    std::unique_ptr<RadicaleProcess> radicale_;
    // Never reset, so each call of freshBook names a collection no earlier test used.
    int bookCount_ = 0;

    // An address book made as a CardDAV client makes one (extended MKCOL), and the account that names it.
    SyncAccount freshBook(const RadicaleProcess& server) {
        // E.g. the third book made for user u is /u/book3/.
        const QString path = QStringLiteral("/%1/book%2/").arg(server.user()).arg(++bookCount_);
        const QByteArray mkcol =
            R"(<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>)";
        const int status = plainRequest(server, "MKCOL", path, mkcol, "application/xml; charset=utf-8").status;
        SyncAccount account;
        account.server = server.url();
        account.user = server.user();
        // Only 201 Created sets addressBook; any other status leaves it empty and the account
        // names no collection.
        if (status == 201) {
            account.addressBook = server.url();
            account.addressBook.setPath(path);
        }
        return account;
    }

    // A book bound to the account's collection, as saving the account does.
    static void bind(const SyncBench& bench, const SyncAccount& account) {
        // Records the collection's URL, in fully encoded form, in the ledger of the bench's book
        // folder.
        store::bindLedger(bench.folder(), account.addressBook.toString(QUrl::FullyEncoded));
    }

private slots:
    void initTestCase() {
        radicale_ = std::make_unique<RadicaleProcess>();
        // If the server cannot start, the whole case stops here with the process's reason.
        QVERIFY2(radicale_->started(), qPrintable(radicale_->failure()));
    }

    // Each scenario once with Radicale's collection sync and once through the whole listing with ETags.
    void scenario_data() {
        // Each row carries the scenario's index into syncScenarios() and whether the real
        // collection sync is used; two rows per scenario.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("collectionSync");
        for (int i = 0; i < syncScenarios().size(); ++i) {
            QTest::addRow("%s (sync-collection)", syncScenarios()[i].name) << i << true;
            QTest::addRow("%s (ETags)", syncScenarios()[i].name) << i << false;
        }
    }

    void scenario() {
        QFETCH(int, index);
        QFETCH(bool, collectionSync);
        const SyncAccount account = freshBook(*radicale_);
        QVERIFY(account.isSet());
        const std::unique_ptr<davsync::AddressBookServer> client =
            davsync::connectAddressBook(account, radicale_->password());
        // Built even for collection-sync rows; it only holds a reference and does nothing unless
        // chosen.
        ListingOnly listing(*client);
        // Either way every write reaches the same fresh book on Radicale.
        davsync::AddressBookServer& server = collectionSync ? *client : listing;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SyncBench bench(folder.path(), server);
        bind(bench, account);
        syncScenarios()[index].run(bench);
    }

    // The server goes down during a sync, before its first call of a kind: the sync stops, the book and
    // the side file stay readable, and once the server is back the next sync finishes the work.
    void serverDownMidSyncThenBack_data() {
        QTest::addColumn<QByteArray>("call");
        QTest::newRow("before fetching cards") << QByteArray("fetch");
        QTest::newRow("before the first upload") << QByteArray("put");
        QTest::newRow("before the first delete") << QByteArray("remove");
    }

    void serverDownMidSyncThenBack() {
        QFETCH(QByteArray, call);
        const SyncAccount account = freshBook(*radicale_);
        QVERIFY(account.isSet());
        const std::unique_ptr<davsync::AddressBookServer> server =
            davsync::connectAddressBook(account, radicale_->password());
        QTemporaryDir folder;
        SyncBench bench(folder.path(), *server);
        bind(bench, account);
        // Prepares edits on both sides and returns the names both sides must hold once everything
        // is synced.
        const QStringList expected = changesOnBothSides(bench);
        bool stopped = false;
        // Stops Radicale just before the first call of the chosen kind; the flag keeps later
        // calls, and any later sync, from stopping it again.
        bench.tap.beforeCall = [&](const char* name) {
            if (!stopped && call == name) {
                stopped = true;
                // A failure here returns only from the lambda; the checks after the sync still see
                // it.
                QVERIFY(radicale_->stopServer());
            }
        };
        const SyncSummary cut = bench.sync();
        bench.tap.beforeCall = nullptr;
        // The server is restarted before any check, so a failing check cannot leave it down for
        // the tests that follow.
        const bool restarted = radicale_->startServer();
        QVERIFY(stopped);
        QVERIFY(restarted);
        // The message must say that the server stopped accepting connections, not report some
        // other failure.
        QVERIFY2(cut.failure.contains(QStringLiteral("перестал принимать соединения")), qPrintable(cut.text()));
        QVERIFY(!cut.everythingDone());
        // The side file must still parse after the cut.
        QVERIFY(store::readLedger(bench.folder()).has_value());
        const SyncSummary resumed = bench.sync();
        QVERIFY2(resumed.everythingDone(), qPrintable(resumed.text()));
        QCOMPARE(bench.bookNames(), expected);
        QCOMPARE(bench.serverNames(), expected);
        // A third sync must find nothing left in either direction: all six counters sum to zero.
        const SyncSummary third = bench.sync();
        QVERIFY2(third.everythingDone(), qPrintable(third.text()));
        QCOMPARE(third.addedHere + third.changedHere + third.deletedHere + third.addedThere + third.changedThere +
                     third.deletedThere,
                 0);
    }

    // A wrong password stops the sync at its first call, says so, and leaves both sides as they were.
    void wrongPassword() {
        const SyncAccount account = freshBook(*radicale_);
        QVERIFY(account.isSet());
        // Two clients on one book: the phone writes with the right password while the bench syncs
        // with the wrong one.
        const std::unique_ptr<davsync::AddressBookServer> right =
            davsync::connectAddressBook(account, radicale_->password());
        const std::unique_ptr<davsync::AddressBookServer> wrong =
            davsync::connectAddressBook(account, QStringLiteral("неверный"));
        QTemporaryDir folder;
        SyncBench bench(folder.path(), *wrong);
        bind(bench, account);
        bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
        Phone phone(*right);
        phone.add("p1", "Борисов", "Борис");
        // Base.dat is the book's file in the folder; its bytes and the server's cards are
        // snapshotted to prove the refused sync changed neither.
        const QByteArray bookBefore = readFile(folder.filePath("Base.dat"));
        const QMap<QString, QByteArray> cardsBefore = phone.cards();
        const SyncSummary refused = bench.sync();
        QCOMPARE(refused.failure, QStringLiteral("Сервер не принял имя пользователя или пароль."));
        // Exactly one server call was made: the sync stopped at the first refusal.
        QCOMPARE(bench.tap.calls, 1);
        QCOMPARE(readFile(folder.filePath("Base.dat")), bookBefore);
        QCOMPARE(phone.cards(), cardsBefore);
    }

    // A server whose certificate the system does not trust: nothing is sent until the user accepts its
    // fingerprint; then the sync works, and another certificate under the same address is refused again.
    void untrustedCertificateThenPinned() {
        // A second Radicale, with a single book named contacts, served over TLS, as the https
        // scheme checked below confirms.
        RadicaleProcess tls({QStringLiteral("contacts")}, true);
        QVERIFY2(tls.started(), qPrintable(tls.failure()));
        QCOMPARE(tls.url().scheme(), QStringLiteral("https"));
        // A SHA-256 fingerprint is 32 bytes.
        QCOMPARE(tls.certificateSha256().size(), 32);
        SyncAccount account;
        account.server = tls.url();
        account.user = tls.user();
        account.addressBook = tls.bookUrl(QStringLiteral("contacts"));

        // Discovery without a pin must throw ServerFailure carrying the fingerprint both as bytes
        // and, in the text for the user, as upper-case hex split by colons.
        try {
            davsync::findAddressBooks(account.server, account.user, tls.password(), {});
            QFAIL("an untrusted certificate was accepted");
        } catch (const ServerFailure& failure) {
            QCOMPARE(failure.problem, ServerProblem::TlsUntrusted);
            QCOMPARE(failure.certificateSha256, tls.certificateSha256());
            QVERIFY2(failure.text.contains(QString::fromLatin1(tls.certificateSha256().toHex(':').toUpper())),
                     qPrintable(failure.text));
        }
        QTemporaryDir folder;
        {
            const std::unique_ptr<davsync::AddressBookServer> unpinned =
                davsync::connectAddressBook(account, tls.password());
            SyncBench bench(folder.path(), *unpinned);
            bind(bench, account);
            bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
            const SyncSummary refused = bench.sync();
            // The message must say the system does not trust the certificate.
            QVERIFY2(refused.failure.startsWith(QStringLiteral("Система не доверяет сертификату")),
                     qPrintable(refused.failure));
        }

        // Accepting the fingerprint means storing it in the account; discovery and connection both
        // take it from there.
        account.pinnedSha256 = tls.certificateSha256();
        const QList<davsync::FoundAddressBook> found =
            davsync::findAddressBooks(account.server, account.user, tls.password(), account.pinnedSha256);
        QCOMPARE(found.size(), 1);
        // The single book found is the one the account names.
        QCOMPARE(found.first().url, account.addressBook);
        const std::unique_ptr<davsync::AddressBookServer> pinned = davsync::connectAddressBook(account, tls.password());
        // This bench is not bound again; the binding the first bench stored in the folder carries
        // over.
        SyncBench bench(folder.path(), *pinned);
        bench.phone.add("p1", "Борисов", "Борис");
        const SyncSummary done = bench.sync();
        QVERIFY2(done.everythingDone(), qPrintable(done.text()));
        // The contact added in the refused sync was never uploaded, so it goes up now while the
        // phone's card comes down.
        QCOMPARE(done.addedHere, 1);
        QCOMPARE(done.addedThere, 1);
        QCOMPARE(bench.serverNames(), (QStringList{"Андреев Андрей", "Борисов Борис"}));

        // A pin of the right length that the test expects not to match the served certificate, so
        // the client must refuse even with a pin set.
        account.pinnedSha256 = QByteArray(32, '\x5a');
        const std::unique_ptr<davsync::AddressBookServer> otherPin =
            davsync::connectAddressBook(account, tls.password());
        try {
            // Any first server call runs the certificate check.
            otherPin->changesSince({});
            QFAIL("a certificate other than the pinned one was accepted");
        } catch (const ServerFailure& failure) {
            QCOMPARE(failure.problem, ServerProblem::TlsUntrusted);
            QVERIFY2(failure.text.contains(QStringLiteral("не тот, что был принят раньше")), qPrintable(failure.text));
        }
    }

    // A phone puts a Cyrillic card in UTF-8 with properties the book has no place for; it reaches the
    // book, and our edit changes on the server only the phone number edited: a GET before and after
    // shows every other property line as it was.
    void phoneCardThroughPlainHttp() {
        const SyncAccount account = freshBook(*radicale_);
        QVERIFY(account.isSet());
        const std::unique_ptr<davsync::AddressBookServer> server =
            davsync::connectAddressBook(account, radicale_->password());
        QTemporaryDir folder;
        SyncBench bench(folder.path(), *server);
        bind(bench, account);
        // The card sits under the book's path with a name of its own, as a phone picks it.
        const QString href = account.addressBook.path() + "phone-1.vcf";
        // Four phones where the book keeps three, plus ORG and NOTE, escaped commas, and Cyrillic
        // in values and in the mail domain.
        const QByteArray card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//RU\r\nUID:phone-1\r\n"
                                               "N:Щербакова;Алёна;Юрьевна;;\r\nFN:Алёна Щербакова\r\n"
                                               "ORG:ООО «Ёлочка»;Отдел кадров\r\n"
                                               "NOTE:Позвонить после 18:00\\, не раньше\r\n"
                                               "TEL;TYPE=CELL:+7 915 000-00-01\r\nTEL;TYPE=WORK:+7 915 000-00-02\r\n"
                                               "TEL;TYPE=HOME:+7 915 000-00-03\r\nTEL;TYPE=FAX:+7 915 000-00-04\r\n"
                                               "ADR;TYPE=HOME:;;ул. Гончарова\\, д. 7;Ульяновск;;432000;Россия\r\n"
                                               "EMAIL;TYPE=INTERNET:alena@пример.рф\r\nBDAY:1985-12-31\r\n"
                                               "END:VCARD\r\n")
                                    .toUtf8();
        // 201 Created confirms the card is new on the server.
        QCOMPARE(plainRequest(*radicale_, "PUT", href, card).status, 201);
        // The card as the server stores it is the baseline for both later comparisons.
        const HttpAnswer before = plainRequest(*radicale_, "GET", href);
        QCOMPARE(before.status, 200);

        const SyncSummary first = bench.sync();
        QVERIFY2(first.everythingDone(), qPrintable(first.text()));
        QCOMPARE(first.addedHere, 1);
        const QList<store::ContactValues> book = bench.book();
        QCOMPARE(book.size(), 1);
        QCOMPARE(book[0].fio, QStringLiteral("Щербакова Алёна Юрьевна"));
        QCOMPARE(book[0].tel1, QStringLiteral("+7 915 000-00-01"));
        QCOMPARE(book[0].tel2, QStringLiteral("+7 915 000-00-02"));
        QCOMPARE(book[0].tel3, QStringLiteral("+7 915 000-00-03"));
        QCOMPARE(book[0].mail1, QStringLiteral("alena@пример.рф"));
        QCOMPARE(book[0].dataRojd, QDate(1985, 12, 31));
        // The escaped comma arrives as a plain comma; the address is checked only as joined text,
        // whatever its split into lines.
        QVERIFY2(book[0].adrLines.join(' ').contains(QStringLiteral("ул. Гончарова, д. 7")),
                 qPrintable(book[0].adrLines.join('|')));
        // Downloading a card must not upload it back.
        QCOMPARE(plainRequest(*radicale_, "GET", href).body, before.body); // the first sync wrote nothing there

        // tel2 came from the WORK phone, so only that line should change on the server.
        bench.edit("Щербакова Алёна Юрьевна", [](store::ContactValues& c) { c.tel2 = "+7 915 999-99-99"; });
        const SyncSummary second = bench.sync();
        QVERIFY2(second.everythingDone(), qPrintable(second.text()));
        QCOMPARE(second.changedThere, 1);
        const HttpAnswer after = plainRequest(*radicale_, "GET", href);
        QCOMPARE(after.status, 200);
        const QList<QByteArray> linesBefore = cardLines(before.body);
        const QList<QByteArray> linesAfter = cardLines(after.body);
        // Exactly one line differs each way: the WORK phone's old value is gone and the new one
        // stands with its TYPE kept, while the fax, ORG, NOTE and everything else survive.
        QCOMPARE(linesMissingFrom(linesBefore, linesAfter), QList<QByteArray>{"TEL;TYPE=WORK:+7 915 000-00-02"});
        QCOMPARE(linesMissingFrom(linesAfter, linesBefore), QList<QByteArray>{"TEL;TYPE=WORK:+7 915 999-99-99"});
    }

    // Another client reads our uploads: Python's vobject, on each card as a plain GET serves it.
    void uploadsReadByVobject() {
        const SyncAccount account = freshBook(*radicale_);
        QVERIFY(account.isSet());
        const std::unique_ptr<davsync::AddressBookServer> server =
            davsync::connectAddressBook(account, radicale_->password());
        QTemporaryDir folder;
        SyncBench bench(folder.path(), *server);
        bind(bench, account);
        // Two full contacts and one with only a family name, which has no given or middle name.
        const QList<store::ContactValues> contacts{fullContact("Щукина Ёлка Эдуардовна", "11"),
                                                   fullContact("Иванов Иван", "12"), contact("Ли")};
        for (const store::ContactValues& values : contacts) {
            bench.add(values);
        }
        const SyncSummary summary = bench.sync();
        QVERIFY2(summary.everythingDone(), qPrintable(summary.text()));
        QCOMPARE(summary.addedThere, contacts.size());
        for (const store::ContactValues& values : contacts) {
            // Locates the uploaded card's href by its full name; empty means no such card reached
            // the server.
            const QString href = bench.phone.hrefOf(values.fio);
            QVERIFY2(!href.isEmpty(), qPrintable(values.fio));
            const HttpAnswer got = plainRequest(*radicale_, "GET", href);
            QCOMPARE(got.status, 200);
            QString failure;
            const QJsonObject read = readByVobject(got.body, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(read.value("fn").toString(), values.fio);
            // The full name splits by spaces into family, given and additional; names.value gives
            // an empty string for a missing part, which is what must come back for it.
            const QStringList names = values.fio.split(' ');
            QCOMPARE(read.value("family").toString(), names.value(0));
            QCOMPARE(read.value("given").toString(), names.value(1));
            QCOMPARE(read.value("additional").toString(), names.value(2));
            QStringList tels{values.tel1, values.tel2, values.tel3};
            // Empty fields are not expected on the card, so they are dropped; the remaining order
            // must match.
            tels.removeAll(QString());
            QCOMPARE(strings(read.value("tel")), tels);
            QStringList mails{values.mail1, values.mail2, values.mail3};
            mails.removeAll(QString());
            QCOMPARE(strings(read.value("email")), mails);
            QCOMPARE(strings(read.value("bday")),
                     values.dataRojd.isValid() ? QStringList{values.dataRojd.toString(Qt::ISODate)} : QStringList());
            // The book's address lines go up as the street, one line each.
            QCOMPARE(strings(read.value("street")),
                     values.adrLines.isEmpty() ? QStringList() : QStringList{values.adrLines.join('\n')});
            // Every uploaded card must carry a UID.
            QVERIFY(!read.value("uid").toString().isEmpty());
        }
    }
};

// QTEST_MAIN supplies the application object that the network calls and event loops need.
QTEST_MAIN(TestRadicaleSync)
#include "tst_RadicaleSync.moc"
