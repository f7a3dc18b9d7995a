/*
 * Tests store::addContacts on a temporary folder with a Photos subfolder, made fresh by init() for
 * each test. slotsTaken builds a base from a list of Deleted bytes, adds a batch, and checks the
 * slots reported to the callback, the order of the calls, the resulting file length and every
 * slot's stored fields. photosFollowTheirContacts checks that a stale photo is removed when its
 * slot is reused and that a given photo is written. An empty batch must leave the file and its
 * partial tail alone.
 */
#include "BookFixture.h"
#include "ContactStore.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using contacts::ContactRecord;

namespace {

ContactRecord withDeleted(ContactRecord storedRecord, std::uint8_t deleted) {
    storedRecord.Deleted = deleted;
    return storedRecord;
}

QImage sample() {
    QImage image(12, 8, QImage::Format_RGB888);
    image.fill(QColor(20, 130, 40));
    return image;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Many contacts added as one writer land where one add after another would have put them.
class TestContactBatch : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_.emplace();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir(dir_->path()).mkdir("Photos"));
        folder_ = dir_->path().toStdString();
        base_ = dir_->filePath("Base.dat");
    }

    void slotsTaken_data() {
        QTest::addColumn<QList<int>>("deletedBytes");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("added");
        QTest::addColumn<QList<int>>("slotsTaken");
        QTest::newRow("empty book") << QList<int>{} << 0 << 3 << QList<int>{0, 1, 2};
        // With Deleted bytes 0,1,0,1,0, free slots 1 and 3 are filled first, and the remaining two
        // contacts are appended at 5 and 6.
        QTest::newRow("free slots first, lowest first")
            << QList<int>{0, 1, 0, 1, 0} << 0 << 4 << QList<int>{1, 3, 5, 6};
        QTest::newRow("fewer than the free slots") << QList<int>{1, 0, 1, 1} << 0 << 2 << QList<int>{0, 2};
        // Deleted values 2 and 255 are not free, so both new contacts are appended at 3 and 4.
        QTest::newRow("only 1 counts as free") << QList<int>{2, 255, 0} << 0 << 2 << QList<int>{3, 4};
        // A 100-byte tail after two records is overwritten: the new contacts take slots 2 and 3,
        // and the file becomes exactly 4 records long.
        QTest::newRow("appended over a partial slot") << QList<int>{0, 0} << 100 << 2 << QList<int>{2, 3};
    }

    void slotsTaken() {
        QFETCH(QList<int>, deletedBytes);
        QFETCH(int, tail);
        QFETCH(int, added);
        QFETCH(QList<int>, slotsTaken);
        std::vector<ContactRecord> records;
        for (int deleted : deletedBytes) {
            records.push_back(withDeleted(fixture::live("Был", static_cast<int>(records.size())),
                                          static_cast<std::uint8_t>(deleted)));
        }
        fixture::writeBase(base_, records, tail);
        std::vector<store::NewContact> contacts;
        for (int i = 0; i < added; ++i) {
            // Nomer and Deleted are the store's to set, whatever the caller left in them.
            contacts.push_back({withDeleted(fixture::live(QStringLiteral("Новый %1").arg(i), 77), 1), std::nullopt});
        }
        QList<int> listedSlots;
        QList<int> listedOrder;
        store::addContacts(folder_, contacts, [&](std::size_t index, std::int32_t slot) {
            listedOrder.append(static_cast<int>(index));
            listedSlots.append(slot);
        });
        QCOMPARE(listedSlots, slotsTaken);
        QList<int> inOrder;
        for (int i = 0; i < added; ++i) {
            inOrder.append(i);
        }
        QCOMPARE(listedOrder, inOrder);
        // The file must end at the higher of the last original slot and the last taken slot; for
        // the empty book that is max(-1, 2) = 2, giving 3 × 728 bytes.
        const int lastSlot = std::max<int>(static_cast<int>(deletedBytes.size()) - 1, slotsTaken.last());
        QCOMPARE(fixture::fileSize(base_), qint64(lastSlot + 1) * 728);
        for (int i = 0; i < added; ++i) {
            const ContactRecord stored = fixture::slotRecord(base_, slotsTaken[i]);
            // Each stored number equals its slot, whatever number the caller passed.
            QCOMPARE(stored.Nomer, slotsTaken[i]);
            QCOMPARE(stored.Deleted, std::uint8_t{0});
            QCOMPARE(stored.FIO, fixture::cp1251(QStringLiteral("Новый %1").arg(i)));
        }
        for (int slot = 0; slot < deletedBytes.size(); ++slot) {
            if (!slotsTaken.contains(slot)) {
                // Slots that were not taken keep their original Deleted byte.
                QCOMPARE(fixture::slotRecord(base_, slot).Deleted, static_cast<std::uint8_t>(deletedBytes[slot]));
            }
        }
    }

    // A photo left behind in a reused slot is never shown with the new contact; a photo given is written.
    void photosFollowTheirContacts() {
        // Slot 0 is live and slot 1 is free; stale photos exist for slots 1 and 2, so the new
        // contacts go to 1 (reused), 2 and 3 (appended).
        fixture::writeBase(base_, {fixture::live("А", 0), withDeleted(fixture::live("Б", 1), 1)});
        writeFile(photoPath(1), "left over");
        writeFile(photoPath(2), "left over");
        std::vector<store::NewContact> contacts;
        contacts.push_back({fixture::live("В", 0), std::nullopt});
        contacts.push_back({fixture::live("Г", 0), picture::Picture{picture::PictureKind::Bitmap, sample()}});
        contacts.push_back({fixture::live("Д", 0), std::nullopt});
        store::addContacts(folder_, contacts, [](std::size_t, std::int32_t) {});
        // The contact placed in slot 1 had no photo, so the leftover file there is deleted.
        QVERIFY(!QFile::exists(photoPath(1)));
        const std::optional<picture::Picture> photo = store::loadPhoto(folder_, 2);
        QVERIFY(photo.has_value());
        // Slot 2's photo is the sample's green, not the leftover bytes.
        QCOMPARE(photo->image.pixelColor(5, 5), QColor(20, 130, 40));
        QVERIFY(!QFile::exists(photoPath(3)));
    }

    void nothingToAddLeavesTheBook() {
        fixture::writeBase(base_, {fixture::live("А", 0)}, 10);
        store::addContacts(folder_, {}, [](std::size_t, std::int32_t) { QFAIL("nothing was added"); });
        // 738 bytes are one 728-byte record plus the 10-byte tail, both left untouched.
        QCOMPARE(fixture::fileSize(base_), qint64(738));
    }

private:
    QString photoPath(int slot) const { return QString::fromStdString(contacts::photoPath(folder_, slot)); }

    std::optional<QTemporaryDir> dir_;
    std::string folder_;
    QString base_;
};

QTEST_GUILESS_MAIN(TestContactBatch)
#include "tst_ContactBatch.moc"
