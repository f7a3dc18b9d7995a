// The two-way sync against a Radicale on this machine: the first sync of a book into an empty collection
// and an incremental sync with ten changes on each side of a book of 2,000, each beside what Radicale
// needs to serve the same cards to a plain client (the floor).

#include "BenchApp.h"
#include "BookFolder.h"
#include "ContactFixture.h"
#include "RadicaleProcess.h"

#include <CardDavConnection.h>
#include <ContactStore.h>
#include <RecordValues.h>
#include <SyncLedger.h>
#include <SyncRun.h>
#include <VCardWriter.h>

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace {

// Radicale 3.1 looks at every card of a collection at each PUT, so a first sync of n cards costs it time
// in n squared whoever the client is: 10,000 cards would take it hours. The first sync is measured with
// 500. The incremental one runs on a book of 2,000, whose collection the fixture fills in one upload: the
// first sync that links the two still rewrites the whole side file after each contact, which for 10,000
// takes longer than a bench run should.
constexpr int kFirstSync = 500;
constexpr int kBook = 2000;
constexpr int kChanges = 10;
constexpr int kCollections = 24;

const QDateTime kRevised(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

const QByteArray kMakeAddressBook =
    "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set>"
    "<D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>";

// A client that does nothing but send requests and wait for their answers: the least any client needs.
class PlainClient {
public:
    PlainClient(const QString& user, const QString& password)
        : authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()) {}

    int send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
             const QList<std::pair<QByteArray, QByteArray>>& headers = {}, QByteArray* answer = nullptr) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", authorization);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/vcard; charset=utf-8"));
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        QNetworkReply* reply = network_.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (answer != nullptr) {
            *answer = reply->readAll();
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    QByteArray authorization;

private:
    QNetworkAccessManager network_;
};

QByteArray cardOf(std::int32_t slot, const contacts::ContactRecord& record) {
    return interchange::writeVCardOfRecord(slot, record, std::nullopt, interchange::VCardVersion::V3, kRevised);
}

struct Server {
    RadicaleProcess radicale;
    PlainClient plain{radicale.user(), radicale.password()};
    int nextCollection = 0;

    static QStringList books() {
        QStringList names{QStringLiteral("big")};
        for (int i = 0; i < kCollections; ++i) {
            names << QStringLiteral("ours%1").arg(i) << QStringLiteral("floor%1").arg(i);
        }
        return names;
    }

    Server() : radicale(books()) {
        if (!radicale.started()) {
            throw std::runtime_error("Radicale did not start: " + radicale.failure().toStdString());
        }
    }

    void emptyAgain(const QUrl& book) {
        plain.send("DELETE", book);
        plain.send("MKCOL", book, kMakeAddressBook);
    }

    davsync::SyncAccount account(const QUrl& book) const {
        return davsync::SyncAccount{radicale.url(), radicale.user(), book, {}};
    }
};

davsync::SyncSummary syncOnce(const std::string& folder, const davsync::SyncAccount& account, const QString& password) {
    store::bindLedger(folder, account.addressBook.toString());
    const std::unique_ptr<davsync::AddressBookServer> server = davsync::connectAddressBook(account, password);
    return davsync::runSync(folder, *server, {});
}

void firstSync(benchmark::State& state, Server& server) {
    for (auto _ : state) {
        state.PauseTiming();
        const int index = server.nextCollection++ % kCollections;
        const QUrl book = server.radicale.bookUrl(QStringLiteral("ours%1").arg(index));
        const bench::BookFolder folder(bench::BookShape{kFirstSync, false});
        state.ResumeTiming();
        const davsync::SyncSummary summary =
            syncOnce(folder.pathOf(), server.account(book), server.radicale.password());
        state.PauseTiming();
        // The collection is emptied for the next round outside the timing, as it was made.
        server.emptyAgain(book);
        state.ResumeTiming();
        if (summary.addedThere != kFirstSync || !summary.failure.isEmpty()) {
            state.SkipWithError("the first sync did not upload every contact");
            break;
        }
    }
}

void firstSyncFloor(benchmark::State& state, Server& server) {
    const std::vector<contacts::ContactRecord> records = bench::makeBook(bench::BookShape{kFirstSync, false});
    for (auto _ : state) {
        state.PauseTiming();
        const int index = server.nextCollection++ % kCollections;
        const QUrl book = server.radicale.bookUrl(QStringLiteral("floor%1").arg(index));
        state.ResumeTiming();
        for (std::size_t slot = 0; slot < records.size(); ++slot) {
            const QUrl url = book.resolved(QUrl(QStringLiteral("c%1.vcf").arg(slot)));
            if (server.plain.send("PUT", url, cardOf(static_cast<std::int32_t>(slot), records[slot]),
                                  {{"If-None-Match", "*"}}) != 201) {
                state.SkipWithError("a plain PUT was refused");
                return;
            }
        }
        state.PauseTiming();
        server.emptyAgain(book);
        state.ResumeTiming();
    }
}

// A book and its collection, in step after a first sync.
struct SyncedBook {
    Server& server;
    bench::BookFolder folder{bench::BookShape{kBook, false}};
    QUrl book = server.radicale.bookUrl(QStringLiteral("big"));
    int round = 0;

    explicit SyncedBook(Server& owner) : server(owner) {
        // The cards a phone holds for the same contacts, put on the server in one upload of the whole
        // collection (Radicale takes a PUT of a collection); the first sync then finds them all already there.
        QByteArray cards;
        std::int32_t slot = 0;
        for (const contacts::ContactRecord& record : bench::makeBook(bench::BookShape{kBook, false})) {
            cards += cardOf(slot++, record);
        }
        if (server.plain.send("PUT", book, cards) / 100 != 2) {
            throw std::runtime_error("the collection could not be filled");
        }
        const davsync::SyncSummary first = sync();
        if (!first.failure.isEmpty() || first.addedHere != 0 || first.addedThere != 0) {
            throw std::runtime_error("the first sync did not find the book and the collection alike: " +
                                     first.text().toStdString());
        }
    }

    davsync::SyncSummary sync() { return syncOnce(folder.pathOf(), server.account(book), server.radicale.password()); }

    // Ten contacts changed here, as the editor changes them.
    void changeHere() {
        for (int i = 0; i < kChanges; ++i) {
            const std::int32_t slot = (round * kChanges + i) % (kBook / 2);
            const std::optional<store::StoredContact> stored = store::readContact(folder.pathOf(), slot);
            store::ContactValues values = stored->values;
            values.mail3 = QStringLiteral("round%1@example.org").arg(round);
            const contacts::ContactRecord record = store::recordFromValues(values);
            store::updateContact(folder.pathOf(), store::ListedRecord{store::toBytes(stored->values.fio), slot}, record,
                                 std::nullopt, false, [] {});
        }
    }

    // Ten other contacts changed on the server as a phone changes them: each card read, changed and put back.
    bool changeThere() {
        for (int i = 0; i < kChanges; ++i) {
            const std::int32_t slot = kBook / 2 + (round * kChanges + i) % (kBook / 2);
            const std::optional<store::StoredContact> stored = store::readContact(folder.pathOf(), slot);
            const QString uid = QStringLiteral("urn:uuid:") + interchange::contactUid(slot, stored->values.fio);
            const QUrl card =
                book.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(uid)) + QStringLiteral(".vcf")));
            QByteArray body;
            if (server.plain.send("GET", card, {}, {}, &body) != 200) {
                return false;
            }
            // A first e-mail, so the change always reaches a field of the book.
            body.replace("VERSION:3.0\r\n", "VERSION:3.0\r\nEMAIL:phone" + QByteArray::number(round) + "-" +
                                                QByteArray::number(i) + "@example.org\r\n");
            if (server.plain.send("PUT", card, body) / 100 != 2) {
                return false;
            }
        }
        return true;
    }
};

void incrementalSync(benchmark::State& state, SyncedBook& synced) {
    for (auto _ : state) {
        state.PauseTiming();
        ++synced.round;
        synced.changeHere();
        const bool changed = synced.changeThere();
        state.ResumeTiming();
        const davsync::SyncSummary summary = synced.sync();
        if (!changed || !summary.failure.isEmpty() || summary.changedThere != kChanges ||
            summary.changedHere != kChanges) {
            const std::string why = ("the sync did not bring ten changes each way: " + summary.text()).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
    }
}

// The phone's side of the same round is the floor: ten GETs and ten PUTs. The rest of the round, outside
// the timing, keeps the book and the collection in step for the next one.
void incrementalFloor(benchmark::State& state, SyncedBook& synced) {
    for (auto _ : state) {
        state.PauseTiming();
        ++synced.round;
        synced.changeHere();
        state.ResumeTiming();
        const bool changed = synced.changeThere();
        state.PauseTiming();
        const davsync::SyncSummary summary = synced.sync();
        state.ResumeTiming();
        if (!changed || !summary.failure.isEmpty()) {
            state.SkipWithError("the round did not end in step");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    Server server;
    SyncedBook synced(server);
    bench::measure("FirstSync/ours", firstSync, std::ref(server))->Iterations(1);
    bench::measure("FirstSync/floor", firstSyncFloor, std::ref(server))->Iterations(1);
    bench::measure("IncrementalSync/ours", incrementalSync, std::ref(synced))->Iterations(1);
    bench::measure("IncrementalSync/floor", incrementalFloor, std::ref(synced))->Iterations(1);
    return app.run();
}
