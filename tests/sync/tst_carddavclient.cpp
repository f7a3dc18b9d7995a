#include "CardDavConnection.h"
#include "FakeDavServer.h"
#include "RadicaleProcess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace davsync;

namespace {

// A phone's plain HTTP requests, made apart from the client under test.
struct PhoneAnswer {
    int status = 0;
    QByteArray etag;
};

PhoneAnswer phoneRequest(const RadicaleProcess& server, const QByteArray& method, const QString& path,
                         const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QNetworkAccessManager manager;
    QUrl url = server.url();
    url.setPath(path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization",
                         "Basic " + (server.user() + QLatin1Char(':') + server.password()).toUtf8().toBase64());
    request.setRawHeader("Content-Type", "text/vcard; charset=utf-8");
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("ETag")};
}

QByteArray card(const QString& uid, const QString& name) {
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEND:VCARD\r\n")
        .arg(uid, name)
        .toUtf8();
}

SyncAccount accountOf(const RadicaleProcess& server, const QString& book) {
    SyncAccount account;
    account.server = server.url();
    account.user = server.user();
    account.addressBook = server.bookUrl(book);
    return account;
}

QStringList hrefsOf(const QList<RemoteEntry>& entries) {
    QStringList hrefs;
    for (const RemoteEntry& entry : entries) {
        hrefs.append(entry.href);
    }
    hrefs.sort();
    return hrefs;
}

QString etagOf(const QList<RemoteEntry>& entries, const QString& href) {
    for (const RemoteEntry& entry : entries) {
        if (entry.href == href) {
            return entry.etag;
        }
    }
    return {};
}

ServerProblem problemOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServerFailure& failure) {
        return failure.problem;
    }
    return ServerProblem::Cancelled; // stands for "no failure": the client never raises Cancelled
}

} // namespace

class CardDavClientTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RadicaleProcess> radicale_;
    int bookCount_ = 0;

    // Each test function gets a collection of its own on the shared server.
    std::unique_ptr<AddressBookServer> freshBook(QString* path = nullptr) {
        const QString name = QStringLiteral("book%1").arg(++bookCount_);
        const QString bookPath = QStringLiteral("/%1/%2/").arg(radicale_->user(), name);
        const QByteArray mkcol =
            R"(<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>)";
        if (phoneRequest(*radicale_, "MKCOL", bookPath, mkcol).status != 201) {
            return nullptr;
        }
        if (path) {
            *path = bookPath;
        }
        SyncAccount account = accountOf(*radicale_, QStringLiteral("contacts"));
        account.addressBook.setPath(bookPath);
        return connectAddressBook(account, radicale_->password());
    }

private slots:
    void initTestCase() {
        radicale_ = std::make_unique<RadicaleProcess>();
        QVERIFY2(radicale_->started(), qPrintable(radicale_->failure()));
    }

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
        for (const char* uid : {"keep", "edit", "drop"}) {
            QCOMPARE(phoneRequest(*radicale_, "PUT", path + uid + ".vcf", card(uid, uid)).status, 201);
        }
        const ChangeList first = book->changesSince(QString());
        QCOMPARE(hrefsOf(first.changed), (QStringList{path + "drop.vcf", path + "edit.vcf", path + "keep.vcf"}));
        QVERIFY(first.complete);

        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "edit.vcf", card("edit", "Правка")).status, 201);
        QCOMPARE(phoneRequest(*radicale_, "DELETE", path + "drop.vcf").status, 200);
        QCOMPARE(phoneRequest(*radicale_, "PUT", path + "new.vcf", card("new", "Новый")).status, 201);

        const ChangeList since = book->changesSince(first.newToken);
        QCOMPARE(hrefsOf(since.changed), (QStringList{path + "edit.vcf", path + "new.vcf"}));
        QCOMPARE(since.removed, QStringList{path + "drop.vcf"});
        QVERIFY(!since.complete);
        QVERIFY(since.newToken != first.newToken);
        QVERIFY(etagOf(since.changed, path + "edit.vcf") != etagOf(first.changed, path + "edit.vcf"));

        const ChangeList nothing = book->changesSince(since.newToken);
        QVERIFY(nothing.changed.isEmpty());
        QVERIFY(nothing.removed.isEmpty());

        const ChangeList whole = book->changesSince(QString());
        QCOMPARE(hrefsOf(whole.changed), (QStringList{path + "edit.vcf", path + "keep.vcf", path + "new.vcf"}));
        QVERIFY(whole.complete);
    }

    // 250 cards come back whole in batches, each with the ETag the list gave; a card gone is missing.
    void fetchInBatches() {
        QString path;
        std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        const int count = 250;
        for (int i = 0; i < count; ++i) {
            const QString uid = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(phoneRequest(*radicale_, "PUT", path + uid + ".vcf", card(uid, "Имя " + uid)).status, 201);
        }
        const ChangeList list = book->changesSince(QString());
        QCOMPARE(list.changed.size(), count);
        QStringList hrefs = hrefsOf(list.changed);
        hrefs.append(path + "never-there.vcf");
        const QList<RemoteCard> cards = book->fetch(hrefs);
        QCOMPARE(cards.size(), count);
        QSet<QString> seen;
        for (const RemoteCard& fetched : cards) {
            const QString uid = fetched.href.section(QLatin1Char('/'), -1).chopped(4);
            QVERIFY2(fetched.body.contains(QStringLiteral("FN:Имя %1").arg(uid).toUtf8()), qPrintable(fetched.href));
            QCOMPARE(fetched.etag, etagOf(list.changed, fetched.href));
            seen.insert(fetched.href);
        }
        QCOMPARE(seen.size(), count);
    }

    // Conditional writes: a new card only where none is, a change only over the ETag we know.
    void conditionalPutAndRemove() {
        QString path;
        std::unique_ptr<AddressBookServer> book = freshBook(&path);
        QVERIFY(book);
        const QString href = book->hrefForUid(QStringLiteral("ours"));
        QCOMPARE(href, path + "ours.vcf");
        const QString created = book->put(href, card("ours", "Наш"), QString());
        QVERIFY(!created.isEmpty());
        QCOMPARE(etagOf(book->changesSince(QString()).changed, href), created);

        QCOMPARE(problemOf([&] { book->put(href, card("ours", "Дважды"), QString()); }),
                 ServerProblem::PreconditionFailed);

        const PhoneAnswer phone = phoneRequest(*radicale_, "PUT", href, card("ours", "С телефона"));
        QCOMPARE(phone.status, 201);
        QCOMPARE(problemOf([&] { book->put(href, card("ours", "Поверх"), created); }),
                 ServerProblem::PreconditionFailed);
        QCOMPARE(problemOf([&] { book->remove(href, created); }), ServerProblem::PreconditionFailed);
        QVERIFY(book->fetch({href}).value(0).body.contains("FN:С телефона"));

        const QString current = QString::fromLatin1(phone.etag);
        const QString changed = book->put(href, card("ours", "Поверх"), current);
        QVERIFY(!changed.isEmpty() && changed != current);
        book->remove(href, changed);
        QVERIFY(book->fetch({href}).isEmpty());
        QCOMPARE(problemOf([&] { book->remove(href, changed); }), ServerProblem::Cancelled); // already gone
    }

    // The address made for a UID is the one the server lists the card under afterwards, whatever the
    // UID holds; the card's UTF-8 comes back as it went.
    void hrefForUidMatchesTheList_data() {
        QTest::addColumn<QString>("uid");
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
        book->put(href, body, QString());
        const QList<RemoteEntry> listed = book->changesSince(QString()).changed;
        QCOMPARE(hrefsOf(listed), QStringList{href});
        const QList<RemoteCard> fetched = book->fetch({href});
        QCOMPARE(fetched.size(), 1);
        QVERIFY(fetched.first().body.contains(QStringLiteral("FN:Щёкина Алёна").toUtf8()));
        QVERIFY(fetched.first().body.contains(("UID:" + uid).toUtf8()));
    }

    void wrongPassword() {
        const std::unique_ptr<AddressBookServer> book =
            connectAddressBook(accountOf(*radicale_, QStringLiteral("contacts")), QStringLiteral("неверный"));
        try {
            book->changesSince(QString());
            QFAIL("a wrong password was accepted");
        } catch (const ServerFailure& failure) {
            QCOMPARE(failure.problem, ServerProblem::Authentication);
            QCOMPARE(failure.httpStatus, 401);
            QVERIFY(!failure.text.contains(QStringLiteral("неверный")));
        }
    }

    // A server that goes away between two calls of a sync is a network failure, not a wrong address.
    void serverStoppedMidway() {
        RadicaleProcess own;
        QVERIFY2(own.started(), qPrintable(own.failure()));
        const std::unique_ptr<AddressBookServer> book =
            connectAddressBook(accountOf(own, QStringLiteral("contacts")), own.password());
        const ChangeList list = book->changesSince(QString());
        own.stop();
        QCOMPARE(problemOf([&] { book->fetch({own.bookUrl("contacts").path() + "a.vcf"}); }), ServerProblem::Network);
        QCOMPARE(problemOf([&] { book->changesSince(list.newToken); }), ServerProblem::Network);
    }

    void cleanupTestCase() { radicale_.reset(); }
};

QTEST_GUILESS_MAIN(CardDavClientTest)
#include "tst_carddavclient.moc"
