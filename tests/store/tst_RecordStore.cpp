/*
 * Tests the slot-level operations on the contact book file. These cover listing live records with
 * progress, placing new records in free slots or at the end, rewriting and freeing a slot, and
 * refusing to touch a slot whose contents no longer match the listed contact. Each slot is 728
 * bytes. The byte at offset 722 marks a slot live (0), free (1) or neither, and a trailing piece
 * shorter than a slot is ignored. Each test writes its own Base.dat through fixture::writeBase,
 * opens it with ContactFile and inspects the raw file afterwards through the fixture helpers.
 */
#include "BookFixture.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "IoError.h"
#include "RecordStore.h"

#include <QTemporaryDir>
#include <QTest>

using contacts::ContactFile;
using contacts::ContactRecord;

namespace {

// The record a free slot holds, matching what freeRecord leaves behind.
ContactRecord freeRecordValue() {
    return contacts::freeSlotRecord();
}

// Takes the record by value and returns the copy with its Deleted byte replaced, so other marker
// values can be tried.
ContactRecord withDeleted(ContactRecord storedRecord, std::uint8_t deleted) {
    storedRecord.Deleted = deleted;
    return storedRecord;
}

// What one listing pass reports: every progress value and, for each live record, its slot and
// decoded name, in file order.
struct Loaded {
    QList<int> percents;
    QList<std::int32_t> slotNumbers;
    QStringList names;
};

Loaded load(const QString& path) {
    Loaded loaded;
    ContactFile file(path.toStdString());
    // The first callback gets the progress percentage, the second gets each live record with the
    // slot it was found in.
    store::readLiveRecords(
        file, [&](int percent) { loaded.percents.append(percent); },
        [&](store::ListedRecord record) {
            loaded.slotNumbers.append(record.slot);
            // record.fio holds CP1251 bytes, decoded here to UTF-16 for comparison with the test's
            // names.
            loaded.names.append(QString::fromStdU16String(contacts::fromCp1251(record.fio)));
        });
    return loaded;
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // dir_ lives as long as the test object, so every test writes the same Base.dat path.
        base_ = dir_.filePath("Base.dat");
    }

    void readsLiveRecordsWithProgress() {
        fixture::writeBase(base_, {fixture::live("Иванов", 0), freeRecordValue(), fixture::live("Петров", 2),
                                   freeRecordValue(), fixture::live("Сидоров", 4)});
        const Loaded loaded = load(base_);
        // Progress comes for every slot, free ones included: slot k of 5 reports (k+1)*100/5.
        QCOMPARE(loaded.percents, (QList<int>{20, 40, 60, 80, 100}));
        QCOMPARE(loaded.slotNumbers, (QList<std::int32_t>{0, 2, 4}));
        QCOMPARE(loaded.names, (QStringList{"Иванов", "Петров", "Сидоров"}));
    }

    // Only a Deleted byte of 0 is a listed contact; a partial trailing slot is no record at all.
    void skipsEverySlotNotLive() {
        // The 4 extra bytes after two slots make 2*728+4 = 1460; progress counts only the two
        // whole slots, so it runs 50, 100, and the slot marked 2 is skipped.
        fixture::writeBase(base_, {withDeleted(fixture::live("Два", 0), 2), fixture::live("Живой", 1)}, 4);
        QCOMPARE(fixture::fileSize(base_), 1460);
        const Loaded loaded = load(base_);
        QCOMPARE(loaded.percents, (QList<int>{50, 100}));
        QCOMPARE(loaded.names, QStringList{"Живой"});
    }

    void listsTheSlotNotTheStoredNomer() {
        // Slot 1 carries Nomer 7, yet it is listed as slot 1.
        fixture::writeBase(base_, {fixture::live("А", 0), fixture::live("Б", 7)});
        QCOMPARE(load(base_).slotNumbers, (QList<std::int32_t>{0, 1}));
    }

    void readsBeyondOneChunk() {
        std::vector<ContactRecord> records;
        // Even slots are live with their index as name and odd slots are free, so live record
        // number n sits in slot 2n.
        for (int i = 0; i < 2500; ++i) {
            records.push_back(i % 2 == 0 ? fixture::live(QString::number(i), i) : freeRecordValue());
        }
        fixture::writeBase(base_, records);
        const Loaded loaded = load(base_);
        QCOMPARE(loaded.percents.size(), 2500);
        // The 25th slot of 2500 reports 25*100/2500 = 1.
        QCOMPARE(loaded.percents.at(24), 1);
        QCOMPARE(loaded.percents.last(), 100);
        QCOMPARE(loaded.slotNumbers.size(), 1250);
        QCOMPARE(loaded.slotNumbers.last(), 2498);
        // Live record 700 is slot 1400.
        QCOMPARE(loaded.names.at(700), QString("1400"));
    }

    void emptyFileListsNothing() {
        // An empty book yields neither progress nor records.
        fixture::writeBase(base_, {});
        const Loaded loaded = load(base_);
        QVERIFY(loaded.percents.isEmpty());
        QVERIFY(loaded.slotNumbers.isEmpty());
    }

    void newRecordsFillFreeSlotsThenAppend() {
        fixture::writeBase(base_, {fixture::live("А", 0), freeRecordValue(), fixture::live("В", 2), freeRecordValue(),
                                   fixture::live("Д", 4)});
        ContactFile file(base_.toStdString());
        // The record handed in says Nomer 99 and Deleted 1; the checks below show the slot gets
        // its own number and Deleted 0 instead.
        ContactRecord storedRecord = fixture::live("Новый", 99);
        storedRecord.Deleted = 1;
        // Free slots 1 and 3 are taken lowest first without growing the file; once none remain,
        // the third record is appended as slot 5.
        QCOMPARE(store::writeNewRecord(file, storedRecord), 1);
        QCOMPARE(fixture::fileSize(base_), 5 * 728);
        QCOMPARE(store::writeNewRecord(file, storedRecord), 3);
        QCOMPARE(store::writeNewRecord(file, storedRecord), 5);
        QCOMPARE(fixture::fileSize(base_), 6 * 728);
        for (int slot : {1, 3, 5}) {
            const ContactRecord stored = fixture::slotRecord(base_, slot);
            QCOMPARE(stored.Nomer, slot);
            QCOMPARE(stored.Deleted, std::uint8_t{0});
            QCOMPARE(stored.FIO, fixture::cp1251("Новый"));
        }
    }

    void newRecordSlot_data() {
        QTest::addColumn<QList<int>>("deletedBytes");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("slot");
        QTest::addColumn<qint64>("sizeAfter");
        // Each row lists the Deleted bytes of the slots, the stray bytes after them, the slot a
        // new record should get and the file size afterwards.
        QTest::newRow("empty file") << QList<int>{} << 0 << 0 << qint64(728);
        // Deleted bytes 2 and 255 are neither live nor free, so the record goes to slot 3 at the
        // end.
        QTest::newRow("only 1 counts as free") << QList<int>{0, 2, 255} << 0 << 3 << qint64(4 * 728);
        QTest::newRow("lowest free slot") << QList<int>{0, 0, 1, 1} << 0 << 2 << qint64(4 * 728);
        // Two whole slots plus 4 stray bytes: the new record is written as slot 2 over the stray
        // bytes, leaving exactly 3 slots.
        QTest::newRow("append over a partial slot") << QList<int>{0, 0} << 4 << 2 << qint64(3 * 728);
    }

    void newRecordSlot() {
        QFETCH(QList<int>, deletedBytes);
        QFETCH(int, tail);
        QFETCH(int, slot);
        QFETCH(qint64, sizeAfter);
        std::vector<ContactRecord> records;
        for (int deleted : deletedBytes) {
            // Each slot gets its index as Nomer, then the row's Deleted byte.
            records.push_back(withDeleted(fixture::live("Имя", static_cast<int>(records.size())),
                                          static_cast<std::uint8_t>(deleted)));
        }
        fixture::writeBase(base_, records, tail);
        ContactFile file(base_.toStdString());
        QCOMPARE(store::writeNewRecord(file, fixture::live("Новый", 0)), slot);
        QCOMPARE(fixture::fileSize(base_), sizeAfter);
        // Although the new record carried Nomer 0, the slot stores its own number.
        QCOMPARE(fixture::slotRecord(base_, slot).Nomer, slot);
    }

    // The search for a free slot reads the file in pieces: a slot in a later piece keeps its own number,
    // and a later free slot never wins over an earlier one.
    void freeSlotFarIntoTheFile() {
        std::vector<ContactRecord> records;
        for (int slot = 0; slot < 2600; ++slot) {
            const bool free = slot == 2049 || slot == 2500;
            records.push_back(free ? freeRecordValue() : fixture::live("Имя", slot));
        }
        fixture::writeBase(base_, records);
        ContactFile file(base_.toStdString());
        // findFreeSlot only reports the lowest free slot, so the following add still gets 2049.
        QCOMPARE(store::findFreeSlot(file), std::int64_t{2049});
        QCOMPARE(store::writeNewRecord(file, fixture::live("Новый", 0)), 2049);
        QCOMPARE(store::writeNewRecord(file, fixture::live("Новый", 0)), 2500);
        QCOMPARE(store::writeNewRecord(file, fixture::live("Новый", 0)), 2600);
        // -1 means no slot is free: both free slots were filled and the third add was appended.
        QCOMPARE(store::findFreeSlot(file), std::int64_t{-1});
    }

    // A rewrite lands in the slot it is told, whatever Nomer the record it was read from carried.
    void rewriteKeepsTheSlot() {
        // Slot 1 holds Nomer 0, which differs from its position.
        fixture::writeBase(base_, {fixture::live("А", 0), fixture::live("Б", 0), fixture::live("В", 2)});
        ContactFile file(base_.toStdString());
        ContactRecord storedRecord = store::readRecord(file, 1);
        QCOMPARE(storedRecord.FIO, fixture::cp1251("Б"));
        storedRecord.FIO = fixture::cp1251("Борисов");
        // The rewrite replaces slot 1 alone, sets its Nomer to 1 and leaves the file at three
        // slots.
        store::rewriteRecord(file, 1, storedRecord);
        QCOMPARE(fixture::slotRecord(base_, 0).FIO, fixture::cp1251("А"));
        QCOMPARE(fixture::slotRecord(base_, 1).FIO, fixture::cp1251("Борисов"));
        QCOMPARE(fixture::slotRecord(base_, 1).Nomer, 1);
        QCOMPARE(fixture::fileSize(base_), 3 * 728);
    }

    void freeLeavesZerosAndTheDeletedByte() {
        fixture::writeBase(base_, {fixture::live("А", 0), fixture::live("Б", 1), fixture::live("В", 2)});
        ContactFile file(base_.toStdString());
        store::freeRecord(file, 1);
        // A freed slot is 728 zero bytes except the Deleted byte at offset 722, set to 1; the
        // neighbouring slot is not touched.
        QByteArray expected(728, '\0');
        expected[722] = 1;
        QCOMPARE(fixture::SlotBytes(base_, 1), expected);
        QCOMPARE(fixture::slotRecord(base_, 2).FIO, fixture::cp1251("В"));
    }

    // An update or delete goes through only while the slot still holds the contact the list shows;
    // what another copy of the program left there is kept, and the refusal is an error of its own.
    void listedRecordChecked_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("otherCopy"); // what the other copy leaves in slot 1: a name, "" for free
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("done");
        // Every case runs once as an update and once as a delete.
        for (const bool deleting : {false, true}) {
            const QByteArray op = deleting ? "delete, " : "update, ";
            QTest::newRow(op + "slot as listed") << deleting << "Борисов"
                                                 << "Борисов" << true;
            QTest::newRow(op + "slot freed") << deleting << ""
                                             << "Борисов" << false;
            QTest::newRow(op + "slot reused by another contact") << deleting << "Кузнецов"
                                                                 << "Борисов" << false;
            // Names are compared byte for byte, so a change of case alone counts as another
            // contact.
            QTest::newRow(op + "name differing in case only") << deleting << "борисов"
                                                              << "Борисов" << false;
            // A name longer than its field is listed whole after an add but stored cut to 150 bytes.
            QTest::newRow(op + "name listed beyond its field")
                << deleting << QString(150, QChar(u'Ж')) << QString(170, QChar(u'Ж')) << true;
        }
    }

    void listedRecordChecked() {
        QFETCH(bool, deleting);
        QFETCH(QString, otherCopy);
        QFETCH(QString, listed);
        QFETCH(bool, done);
        // Slot 1 starts as Борисов; a second ContactFile then leaves in it what another running
        // copy would.
        fixture::writeBase(base_, {fixture::live("А", 0), fixture::live("Борисов", 1), fixture::live("В", 2)});
        {
            ContactFile other(base_.toStdString());
            if (otherCopy.isEmpty()) {
                store::freeRecord(other, 1);
            } else {
                store::rewriteRecord(other, 1, fixture::live(otherCopy, 1));
            }
            // The other handle is closed before the tested one opens the file.
            other.close();
        }
        // The slot's raw bytes after the other copy's change, used to show that a refusal writes
        // nothing.
        const QByteArray left = fixture::SlotBytes(base_, 1);
        ContactFile file(base_.toStdString());
        // The listed contact: the shown name as CP1251 bytes, and slot 1.
        const store::ListedRecord record{contacts::toCp1251(listed.toStdU16String()), 1};
        bool refused = false;
        try {
            if (deleting) {
                store::freeListedRecord(file, record);
            } else {
                // Nomer 7 in the new values is replaced by the slot number, as the check below
                // shows.
                store::rewriteListedRecord(file, record, fixture::live("Новое имя", 7));
            }
        } catch (const store::RecordChanged&) {
            // Only RecordChanged counts as a refusal; any other exception fails the test.
            refused = true;
        }
        QCOMPARE(refused, !done);
        if (!done) {
            QCOMPARE(fixture::SlotBytes(base_, 1), left);
        } else if (deleting) {
            // A delete leaves the slot exactly as freeRecord would.
            QCOMPARE(fixture::slotRecord(base_, 1), contacts::freeSlotRecord());
        } else {
            QCOMPARE(fixture::slotRecord(base_, 1).FIO, fixture::cp1251("Новое имя"));
            QCOMPARE(fixture::slotRecord(base_, 1).Nomer, 1);
        }
        // Slots 0 and 2 stay untouched in every case.
        QCOMPARE(fixture::slotRecord(base_, 0).FIO, fixture::cp1251("А"));
        QCOMPARE(fixture::slotRecord(base_, 2).FIO, fixture::cp1251("В"));
    }

    // A slot that no longer exists (the book was replaced by a shorter copy) holds nobody.
    void listedRecordPastTheEndIsRefused() {
        fixture::writeBase(base_, {fixture::live("А", 0)});
        ContactFile file(base_.toStdString());
        const store::ListedRecord record{fixture::cp1251("Б"), 1};
        // Slot 1 lies beyond the one-slot file, so both calls refuse with RecordChanged and
        // neither writes, keeping the file at 728 bytes.
        QVERIFY_THROWS_EXCEPTION(store::RecordChanged, store::rewriteListedRecord(file, record, fixture::live("Б", 1)));
        QVERIFY_THROWS_EXCEPTION(store::RecordChanged, store::freeListedRecord(file, record));
        QCOMPARE(fixture::fileSize(base_), 728);
    }

    void readingAMissingSlotFails() {
        fixture::writeBase(base_, {fixture::live("А", 0)});
        ContactFile file(base_.toStdString());
        // A plain read past the end raises IoError, not RecordChanged.
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, store::readRecord(file, 1));
    }

private:
    // One temporary directory for the whole test object, removed when the object is destroyed.
    QTemporaryDir dir_;
    QString base_;
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_RecordStore.moc"
