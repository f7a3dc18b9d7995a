/*
 * Checks two copies of the program working on one book. In the first test, two driver processes
 * each add 60 contacts at the same moment, and every name must then be found in exactly one slot.
 * Each driver reports it is ready before either is told to start, so their adds overlap. In the
 * second test, a second handle on the file frees Петров's slot, or reuses it, behind the window's
 * back. The window's rename or delete of that outdated entry must leave the slot's bytes alone,
 * show an information box and reload the list from the file.
 */
#include "BookFixture.h"
#include "FakeMessageService.h"
#include "WindowFixture.h"

#include "ContactFile.h"
#include "Cp1251.h"
#include "RecordStore.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

namespace {

// Three live records and no free slot, so each add in the first test appends a new slot.
std::vector<contacts::ContactRecord> Book() {
    return {fixture::live(QStringLiteral("Иванов Иван"), 0), fixture::live(QStringLiteral("Петров Пётр"), 1),
            fixture::live(QStringLiteral("Сидоров"), 2)};
}

// Every live name in the book with how many slots hold it.
std::map<QString, int> liveNames(const QString& base) {
    std::map<QString, int> names;
    // The slot count is the file size over 728; a slot counts only when Deleted is 0, and a name
    // held by two slots is counted twice.
    for (int slot = 0; slot < fixture::fileSize(base) / 728; ++slot) {
        const contacts::ContactRecord record = fixture::slotRecord(base, slot);
        if (record.Deleted == 0) {
            ++names[QString::fromStdU16String(contacts::fromCp1251(record.FIO))];
        }
    }
    return names;
}

QStringList sortedNames(const QString& base) {
    QStringList names;
    // Each name is repeated by its count, in the map's key order.
    for (const auto& [name, count] : liveNames(base)) {
        for (int i = 0; i < count; ++i) {
            names << name;
        }
    }
    return names;
}

} // namespace

class TestTwoCopies : public QObject {
    Q_OBJECT

private slots:
    // Two copies saving new contacts at the same moment into a book without a free slot: every
    // contact lands in a slot of its own.
    void addsAtOnceLoseNothing() {
        constexpr int kEach = 60;
        WindowFixture f; // only for its folder
        fixture::writeBase(f.basePath(), Book());
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const char* prefix : {"a", "b"}) {
            auto copy = std::make_unique<QProcess>();
            copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Each driver gets the folder, the count and a prefix; the checks below expect names
            // "a0" to "a59" and "b0" to "b59".
            copy->start(QStringLiteral(CRASH_DRIVER),
                        {QStringLiteral("add"), f.folderPath(), QString::number(kEach), QString::fromLatin1(prefix)});
            QVERIFY(copy->waitForStarted());
            QVERIFY(copy->waitForReadyRead(10'000));
            // The driver prints "R" when ready; "g" goes to both copies only after both are ready,
            // so their adds overlap.
            QCOMPARE(copy->readLine().trimmed(), QByteArray("R"));
            copies.push_back(std::move(copy));
        }
        for (auto& copy : copies) {
            copy->write("g");
            copy->waitForBytesWritten();
        }
        for (auto& copy : copies) {
            QVERIFY(copy->waitForFinished(120'000));
            QCOMPARE(copy->exitCode(), 0);
        }
        const std::map<QString, int> names = liveNames(f.basePath());
        QStringList wrong;
        for (const char* prefix : {"a", "b"}) {
            for (int i = 0; i < kEach; ++i) {
                const QString name = QString::fromLatin1(prefix) + QString::number(i);
                const auto it = names.find(name);
                // A missing name is reported as 0; a doubled one is reported with its count.
                if (it == names.end() || it->second != 1) {
                    wrong << name + QLatin1Char('=') + QString::number(it == names.end() ? 0 : it->second);
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("lost or doubled: ") + wrong.join(QLatin1Char(' '))));
        // 3 + 2 × 60 = 123 slots, that is 123 × 728 bytes: no slot beyond those the adds need.
        QCOMPARE(fixture::fileSize(f.basePath()), (3 + 2 * kEach) * 728);
        // Петров is still there once, so no add overwrote an existing record.
        QCOMPARE(names.at(QStringLiteral("Петров Пётр")), 1);
    }

    void outdatedListIsRefused_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("otherCopy"); // what the other copy leaves in Петров's slot; "" for free
        QTest::newRow("rename, contact deleted by the other copy") << false << QString();
        QTest::newRow("rename, slot reused by the other copy") << false << QStringLiteral("Кузнецов");
        QTest::newRow("delete, contact deleted by the other copy") << true << QString();
        QTest::newRow("delete, slot reused by the other copy") << true << QStringLiteral("Кузнецов");
    }

    // A copy whose list is out of date must not overwrite what the other copy put into the slot: it
    // says so and shows the book as it now is.
    void outdatedListIsRefused() {
        QFETCH(bool, deleting);
        QFETCH(QString, otherCopy);
        WindowFixture f;
        f.start(Book());
        {
            // A second handle on the file stands for the other copy: it frees slot 1 and, in two
            // rows, writes a new record into it.
            contacts::ContactFile other(f.basePath().toStdString());
            store::freeRecord(other, 1);
            if (!otherCopy.isEmpty()) {
                store::rewriteRecord(other, 1, fixture::live(otherCopy, 1));
            }
            other.close();
        }
        // What the other copy left in slot 1; the window's action must leave these bytes
        // unchanged.
        const QByteArray left = fixture::SlotBytes(f.basePath(), 1);
        f.selectCaption(QStringLiteral("Петров Пётр"));
        if (deleting) {
            f.messages.queueAnswer(platform::Answer::Yes);
            QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        } else {
            f.whenEditorShown([&f](editor::ContactEditor&) {
                f.editorField("RzEditFIO")->setText(QStringLiteral("Яковлев"));
                QTest::mouseClick(f.buttonNamed("RzBitBtnSave"), Qt::LeftButton);
            });
            QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        }
        QCOMPARE(fixture::SlotBytes(f.basePath(), 1), left);
        QCOMPARE(
            f.messageTexts().filter(QStringLiteral("Запись изменена")),
            QStringList{QStringLiteral("Запись изменена или удалена другой копией программы. Список будет обновлён.")});
        // The refusal's message is the last box shown, and it is an information box.
        QCOMPARE(f.messages.shown.last().kind, platform::FakeMessageService::Kind::Information);
        QStringList list = f.captions();
        list.sort();
        // After the refusal the list is reloaded, so its sorted captions equal the live names in
        // the file.
        QCOMPARE(list, sortedNames(f.basePath()));
    }
};

QTEST_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
