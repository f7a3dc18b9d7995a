/*
 * Runs the shared sync scenarios against FakeAddressBookServer in memory and tests the sync's
 * recovery and locking rules. It covers a kill before each save of the side file, a book locked by
 * another program, a second sync of the same book, a damaged side file and the summary's text.
 * Each test builds a SyncBench on a temporary folder with a fake server and judges the result by
 * the bench's two sides and the returned SyncSummary.
 */
#include "FakeAddressBookServer.h"
#include "FileCalls.h"
#include "OtherProgramsLock.h"
#include "SyncLedger.h"
#include "SyncScenarios.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

// Every scenario against the collection in memory, once as a server with collection sync and once as
// one that only lists its cards with their ETags.
class TestSyncRun : public QObject {
    Q_OBJECT

private slots:
    void scenario_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("collectionSync");
        for (int i = 0; i < syncScenarios().size(); ++i) {
            const char* name = syncScenarios()[i].name;
            QTest::addRow("%s (sync-collection)", name) << i << true;
            QTest::addRow("%s (ETags)", name) << i << false;
        }
    }

    void scenario() {
        QFETCH(int, index);
        QFETCH(bool, collectionSync);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        FakeAddressBookServer server;
        // The flag makes the fake either answer with collection-sync tokens or only list its cards
        // with ETags.
        server.collectionSync = collectionSync;
        SyncBench bench(folder.path(), server);
        syncScenarios()[index].run(bench);
    }

    // A kill between a write to the book or the server and the save of the side file that records it,
    // at every such point: the side file is made unwritable at the sync's k-th call to the server, so
    // the sync stops at its next save, then gets back the side file as it stood and syncs again.
    void killedBeforeEverySave_data() {
        QTest::addColumn<bool>("collectionSync");
        QTest::newRow("sync-collection") << true;
        QTest::newRow("ETags") << false;
    }

    void killedBeforeEverySave() {
        QFETCH(bool, collectionSync);
        // Each pass uses a fresh folder and server and cuts at call number call; the loop ends
        // when a sync finishes before that call is reached.
        for (int call = 1;; ++call) {
            QTemporaryDir folder;
            FakeAddressBookServer server;
            server.collectionSync = collectionSync;
            SyncBench bench(folder.path(), server);
            const QStringList expected = changesOnBothSides(bench);
            QByteArray saved;
            // Reset so the hook counts this sync's calls only; since the hook runs before the
            // count rises, calls + 1 is the number of the coming call.
            bench.tap.calls = 0;
            bench.tap.beforeCall = [&](const char*) {
                if (bench.tap.calls + 1 == call) {
                    // Keeps the side file's bytes, then puts a directory in its place so every
                    // later save fails, as a kill before that save would leave things.
                    QFile ledger(bench.ledgerPath());
                    QVERIFY(ledger.open(QIODevice::ReadOnly));
                    saved = ledger.readAll();
                    ledger.close();
                    QVERIFY(QFile::remove(bench.ledgerPath()));
                    QVERIFY(QDir().mkdir(bench.ledgerPath()));
                }
            };
            const davsync::SyncSummary cut = bench.sync();
            bench.tap.beforeCall = nullptr;
            // Nothing saved means the hook never fired, so the sync made fewer calls than call;
            // more than five cut points must have been tried.
            if (saved.isEmpty()) {
                QVERIFY2(cut.everythingDone(), qPrintable(cut.text()));
                QVERIFY(call > 5);
                return; // the sync ended before that call: every point was tried
            }
            QVERIFY2(!cut.failure.isEmpty(), qPrintable(QString::number(call)));
            // The directory gives way to the saved bytes, as if the program had died with the side
            // file as it stood at the cut.
            QVERIFY(QDir().rmdir(bench.ledgerPath()));
            QFile ledger(bench.ledgerPath());
            QVERIFY(ledger.open(QIODevice::WriteOnly));
            ledger.write(saved);
            ledger.close();
            const davsync::SyncSummary resumed = bench.sync();
            QVERIFY2(resumed.everythingDone(), qPrintable(resumed.text()));
            QCOMPARE(bench.bookNames(), expected);
            QCOMPARE(bench.serverNames(), expected);
            const davsync::SyncSummary third = bench.sync();
            // Deletions are not counted in this check.
            QCOMPARE(third.addedHere + third.addedThere + third.changedHere + third.changedThere, 0);
            // Stops at the first failing cut point and names it, so later passes do not bury that
            // failure.
            if (QTest::currentTestFailed()) {
                qWarning("cut off at call %d", call);
                return;
            }
        }
    }

    void summaryText() {
        davsync::SyncSummary summary;
        summary.addedHere = 2;
        summary.deletedThere = 1;
        summary.conflicts.append(davsync::SyncNote{"Андреев Андрей", "изменён и здесь, и на сервере"});
        summary.skipped.append(davsync::SyncNote{"王小明", "ФИО — знак «王» нельзя сохранить"});
        summary.failure = "Сервер не отвечает.";
        // Lines run book counts, server counts, conflicts, skipped cards, then the failure; the
        // failure also makes everythingDone false.
        const QString text = summary.text();
        QCOMPARE(
            text.split('\n'),
            (QStringList{
                "В книжке: добавлено 2, изменено 0, удалено 0.", "На сервере: добавлено 0, изменено 0, удалено 1.",
                "Изменены с обеих сторон, сохранены обе версии (1):", "  Андреев Андрей: изменён и здесь, и на сервере",
                "Не сохранены в книжке целиком, на сервере оставлены как есть (1):",
                "  王小明: ФИО — знак «王» нельзя сохранить", "Синхронизация остановлена: Сервер не отвечает."}));
        QVERIFY(!summary.everythingDone());
    }

    // The book's writes go through the same locks as a user's edit: a book another program holds stops
    // the sync with the lock's message before anything is written, and the next sync does the work.
    void bookLockedByAnotherProgram() {
        QTemporaryDir folder;
        FakeAddressBookServer server;
        SyncBench bench(folder.path(), server);
        bench.add(contact("Андреев Андрей", "+7 1"));
        bench.phone.add("p1", "Борисов", "Борис");
        // A short patience makes the locked sync give up quickly.
        contacts::setLockPatience(std::chrono::milliseconds(200));
        {
            // The sync runs only while the lock is held; the block releases it.
            OtherProgramsLock lock(folder.filePath("Base.dat"));
            QVERIFY(lock.held());
            const davsync::SyncSummary stopped = bench.sync();
            QVERIFY(!stopped.failure.isEmpty());
            QVERIFY(!stopped.everythingDone());
        }
        // Neither side got the other's card, so nothing was written before the stop.
        QCOMPARE(bench.serverNames(), QStringList{"Борисов Борис"});
        QCOMPARE(bench.bookNames(), QStringList{"Андреев Андрей"});
        const davsync::SyncSummary done = bench.sync();
        QVERIFY2(done.everythingDone(), qPrintable(done.text()));
        QCOMPARE(bench.bookNames(), (QStringList{"Андреев Андрей", "Борисов Борис"}));
        QCOMPARE(bench.serverNames(), (QStringList{"Андреев Андрей", "Борисов Борис"}));
    }

    void oneSyncOfABookAtATime() {
        QTemporaryDir folder;
        FakeAddressBookServer server;
        SyncBench bench(folder.path(), server);
        bench.add(contact("Андреев Андрей", "+7 1"));
        {
            // Holds the sync lock as another copy of the program would; tryLock(0) takes it
            // without waiting.
            QLockFile other(QString::fromStdString(davsync::syncLockPath(bench.folder())));
            QVERIFY(other.tryLock(0));
            const davsync::SyncSummary refused = bench.sync();
            QCOMPARE(refused.failure, QStringLiteral("Эта книжка уже синхронизируется другой копией программы."));
            // The refused sync uploaded nothing.
            QVERIFY(bench.phone.cards().isEmpty());
        }
        QVERIFY(bench.sync().everythingDone());
        QCOMPARE(bench.serverNames(), QStringList{"Андреев Андрей"});
    }

    void damagedSideFileStartsOver() {
        QTemporaryDir folder;
        FakeAddressBookServer server;
        SyncBench bench(folder.path(), server);
        bench.add(contact("Андреев Андрей", "+7 1"));
        QVERIFY(bench.sync().everythingDone());
        QFile ledger(bench.ledgerPath());
        QVERIFY(ledger.open(QIODevice::WriteOnly));
        // Unparseable content in place of the side file.
        ledger.write("{ broken");
        ledger.close();
        // The sync must start over from scratch and not duplicate the contact on either side.
        const davsync::SyncSummary again = bench.sync();
        QVERIFY2(again.everythingDone(), qPrintable(again.text()));
        QCOMPARE(bench.serverNames(), QStringList{"Андреев Андрей"});
        QCOMPARE(bench.bookNames(), QStringList{"Андреев Андрей"});
        // The rebuilt side file again records exactly one synced card.
        QVERIFY(store::readLedger(bench.folder())->synced.size() == 1);
    }
};

QTEST_MAIN(TestSyncRun)
#include "tst_SyncRun.moc"
