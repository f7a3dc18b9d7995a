/*
 * Tests the sync ledger kept beside a contact book: that writeLedger and readLedger round-trip
 * every field and leave the file owner-only, that a malformed ledger raises LedgerDamaged, and how
 * the store's add, delete, update and bulk-add operations move ledger entries into toDelete.
 * Before each test, init builds a fresh temporary folder holding a three-slot Base.dat and a
 * Photos folder. runOperation maps an integer row value to one store call so the data-driven tests
 * can share it. Each ledger is written before the operation and read back after it, so the checks
 * see only what the store itself wrote to disk.
 */
#include "BookFixture.h"
#include "ContactStore.h"
#include "RecordValues.h"
#include "SyncLedger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Derives uid, href and quoted etag from the name, e.g. "anna" gives uid-anna, /book/anna.vcf and
// "\"anna\"". The fourth field is filled with 32 'r' bytes and the photo digest is left empty.
store::SyncedCard synced(const QString& name) {
    return {"uid-" + name, "/book/" + name + ".vcf", "\"" + name + "\"", QByteArray(32, 'r'), QByteArray()};
}

contacts::ContactRecord recordNamed(const QString& fio) {
    store::ContactValues values;
    values.fio = fio;
    return store::recordFromValues(values);
}

// Keeps toDelete's order, so the comparisons check order as well as content.
QStringList hrefsToDelete(const store::SyncLedger& ledger) {
    QStringList hrefs;
    for (const store::CardToDelete& card : ledger.toDelete) {
        hrefs.append(card.href);
    }
    return hrefs;
}

// Lists the slots that hold an entry, in the order synced iterates them.
QList<std::int32_t> syncedSlots(const store::SyncLedger& ledger) {
    QList<std::int32_t> taken;
    for (const auto& [slot, card] : ledger.synced) {
        taken.append(slot);
    }
    return taken;
}

} // namespace

class TestSyncLedger : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row; re-emplacing the optional destroys the
    // previous QTemporaryDir, which removes its folder, before a new one is made.
    void init() {
        dir_.emplace();
        QVERIFY(dir_->isValid());
        folder_ = dir_->path().toStdString();
        QVERIFY(QDir(dir_->path()).mkpath("Photos"));
        // Slot 0 Анна, slot 1 free, slot 2 Борис.
        contacts::ContactRecord freed = contacts::freeSlotRecord();
        // Three fixed-size slots are written, so slot 1 exists but holds the free-slot record.
        fixture::writeBase(dir_->filePath("Base.dat"), {fixture::live("Анна", 0), freed, fixture::live("Борис", 2)});
    }

    void writtenWholeAndReadBack() {
        // The braces fill collection, syncToken, an empty synced map and one toDelete entry, as
        // the comparisons below confirm.
        store::SyncLedger ledger{"https://dav.example.org/book/", "token-7", {}, {{"/book/x.vcf", "\"x\""}}};
        ledger.synced[0] = synced("anna");
        // A non-empty photo digest on this entry checks that the fifth field survives the round
        // trip.
        ledger.synced[2] = {"uid-b", "/book/b.vcf", "\"b\"", QByteArray(32, '\1'), QByteArray(32, '\2')};
        store::writeLedger(folder_, ledger);
        const std::optional<store::SyncLedger> back = store::readLedger(folder_);
        QVERIFY(back);
        QCOMPARE(back->collection, ledger.collection);
        QCOMPARE(back->syncToken, ledger.syncToken);
        QCOMPARE(syncedSlots(*back), (QList<std::int32_t>{0, 2}));
        QCOMPARE(back->synced.at(2).photoDigest, QByteArray(32, '\2'));
        QCOMPARE(back->synced.at(0).etag, QStringLiteral("\"anna\""));
        QCOMPARE(hrefsToDelete(*back), QStringList{"/book/x.vcf"});
        // The ledger file must come out readable and writable by its owner and by no one else.
        QCOMPARE(QFile::permissions(QString::fromStdString(store::ledgerPath(folder_))),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void damagedLedgerIsReported() {
        QFile file(QString::fromStdString(store::ledgerPath(folder_)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is valid JSON with a negative slot, so the damage is in the content rather than the
        // syntax; readLedger must throw rather than return an empty optional.
        file.write("{\"slots\": [{\"slot\": -4}]}");
        file.close();
        QVERIFY_THROWS_EXCEPTION(store::LedgerDamaged, store::readLedger(folder_));
    }

    // What each store operation does to a ledger holding Анна (slot 0), a stale entry on the free slot 1
    // (a delete killed before its mark) and Борис (slot 2).
    void storeMarks_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QList<std::int32_t>>("slotsAfter");
        QTest::addColumn<QStringList>("toDeleteAfter");
        // Slot 1 is the only free one, so the new contact takes it and the stale entry there moves
        // to toDelete.
        QTest::newRow("add into the free slot moves its stale entry out")
            << 0 << QList<std::int32_t>{0, 2} << QStringList{"/book/stale.vcf"};
        // Deleting Анна frees slot 0: her entry is queued for deletion, while the stale slot-1
        // entry stays.
        QTest::newRow("delete moves the contact's entry out")
            << 1 << QList<std::int32_t>{1, 2} << QStringList{"/book/anna.vcf"};
        // Борис keeps slot 2, so all three entries remain and nothing is queued.
        QTest::newRow("update leaves the ledger as it is") << 2 << QList<std::int32_t>{0, 1, 2} << QStringList{};
        // Of the slots the two new records take, only slot 1 had an entry, so only the stale card
        // is queued.
        QTest::newRow("adding many moves the reused slot's stale entry out")
            << 3 << QList<std::int32_t>{0, 2} << QStringList{"/book/stale.vcf"};
    }

    // The ledger is written with no collection or token, yet the store still updates its entries.
    void storeMarks() {
        QFETCH(int, operation);
        QFETCH(QList<std::int32_t>, slotsAfter);
        QFETCH(QStringList, toDeleteAfter);
        store::SyncLedger ledger;
        ledger.synced[0] = synced("anna");
        ledger.synced[1] = synced("stale");
        ledger.synced[2] = synced("boris");
        store::writeLedger(folder_, ledger);
        runOperation(operation);
        const std::optional<store::SyncLedger> after = store::readLedger(folder_);
        QVERIFY(after);
        QCOMPARE(syncedSlots(*after), slotsAfter);
        QCOMPARE(hrefsToDelete(*after), toDeleteAfter);
    }

    void withoutLedgerTheStoreWritesNone_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("add") << 0;
        QTest::newRow("delete") << 1;
        QTest::newRow("update") << 2;
        QTest::newRow("add many") << 3;
    }

    // With no ledger file present, every operation must finish without creating one.
    void withoutLedgerTheStoreWritesNone() {
        QFETCH(int, operation);
        runOperation(operation);
        QVERIFY(!store::ledgerExists(folder_));
    }

    // A ledger that is not JSON must come through an add and a delete byte for byte, while
    // runOperation still checks that both operations succeed.
    void damagedLedgerIsLeftAlone() {
        const QByteArray damaged = "not json at all";
        QFile file(QString::fromStdString(store::ledgerPath(folder_)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        runOperation(0);
        runOperation(1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    void bindStartsOverForAnotherCollection() {
        store::SyncLedger ledger{"https://a.example/", "t", {}, {}};
        ledger.synced[0] = synced("anna");
        store::writeLedger(folder_, ledger);
        // Binding to the collection already recorded keeps the existing entries.
        store::bindLedger(folder_, "https://a.example/");
        QCOMPARE(store::readLedger(folder_)->synced.size(), std::size_t{1});
        // A different collection replaces the ledger with an empty one bound to the new address,
        // with no token.
        store::bindLedger(folder_, "https://b.example/");
        const std::optional<store::SyncLedger> fresh = store::readLedger(folder_);
        QCOMPARE(fresh->collection, QStringLiteral("https://b.example/"));
        QVERIFY(fresh->synced.empty());
        QVERIFY(fresh->syncToken.isEmpty());
        store::removeLedger(folder_);
        QVERIFY(!store::ledgerExists(folder_));
    }

private:
    // Row value 0 adds, 1 deletes and 3 adds many; 2 and any other value fall through to update.
    // Each store call's own result is checked here, so a failing call fails the row.
    void runOperation(int operation) {
        switch (operation) {
        case 0:
            // addContact returns the slot it took, and 1 is the only free slot in the book init
            // writes.
            QCOMPARE(store::addContact(folder_, recordNamed("Вера"), std::nullopt, [](std::int32_t) {}), 1);
            break;
        case 1:
            // The contact is named by its cp1251-encoded name and slot, exactly as init wrote it.
            QVERIFY(store::deleteContact(folder_, {fixture::cp1251("Анна"), 0}, [] {}));
            break;
        case 3:
            store::addContacts(folder_, {{recordNamed("Вера"), std::nullopt}, {recordNamed("Галина"), std::nullopt}},
                               [](std::size_t, std::int32_t) {});
            break;
        default:
            QVERIFY(store::updateContact(folder_, {fixture::cp1251("Борис"), 2}, recordNamed("Борис Б"), std::nullopt,
                                         false, [] {}));
        }
    }

    // Held in an optional so init can replace the directory; folder_ is its path in the
    // std::string form the store API takes.
    std::optional<QTemporaryDir> dir_;
    std::string folder_;
};

QTEST_GUILESS_MAIN(TestSyncLedger)
#include "tst_SyncLedger.moc"
