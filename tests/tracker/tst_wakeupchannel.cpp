/*
 * Tests the wake-up channel: a WakeUpListener creates a FIFO named "<name>.wake" in a folder and
 * emits wakeUpRequested when knocks are read from it, while wakeRunningCopy knocks and reports
 * whether anyone listened. Knocks come either from this process or from the helper program run
 * with "wake", which prints "woke" or "nobody". init gives each test function, and each data row,
 * a fresh temporary folder, so nothing left under the channel's name in one case reaches the next.
 */
#include "WakeUpChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::wakeRunningCopy;
using platform::WakeUpListener;

namespace {

constexpr int kWaitMs = 30000; // only an upper bound for a stuck helper; nothing waits for time to pass

// Knocks from a process of its own, as a second start of the program does.
QString knockFromAnotherProcess(const QString& folder) {
    QProcess knock;
    knock.start(LOCK_HOLDER, {folder, "Natalog", "wake"});
    if (!knock.waitForFinished(kWaitMs) || knock.exitCode() != 0) {
        return QStringLiteral("failed");
    }
    return QString::fromLatin1(knock.readAllStandardOutput()).trimmed();
}

// Uses lstat, so a symlink to a FIFO does not count as one.
bool isFifo(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

class TestWakeUpChannel : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::string folder() const { return dir_->path().toStdString(); }
    QString channel() const { return dir_->filePath("Natalog.wake"); }

private slots:
    // Replacing the pointer deletes the previous folder together with whatever a test left in it.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void knockReachesTheListener_data() {
        QTest::addColumn<bool>("otherProcess");
        QTest::addColumn<int>("knocks");
        QTest::newRow("from another process") << true << 1;
        QTest::newRow("in this process") << false << 1;
        QTest::newRow("several at once") << false << 5;
    }

    void knockReachesTheListener() {
        QFETCH(bool, otherProcess);
        QFETCH(int, knocks);
        WakeUpListener listener("Natalog", folder());
        QVERIFY(listener.listening());
        QSignalSpy woken(&listener, &WakeUpListener::wakeUpRequested);
        for (int i = 0; i < knocks; ++i) {
            if (otherProcess) {
                QCOMPARE(knockFromAnotherProcess(dir_->path()), QString("woke"));
            } else {
                QVERIFY(wakeRunningCopy("Natalog", folder()));
            }
        }
        // Several knocks can be read in one go, so five knocks may yield anywhere from one to five
        // signals, but never more.
        QVERIFY(woken.wait(kWaitMs));
        QVERIFY(woken.count() <= knocks);
        // The channel still answers after the first knocks were read.
        const int before = woken.count();
        QVERIFY(wakeRunningCopy("Natalog", folder()));
        // Polls, processing events, until exactly one more signal has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(woken.count(), before + 1, kWaitMs);
    }

    // A second start that finds nobody listening must neither wait nor leave anything behind.
    void nobodyListens_data() {
        // An empty string means nothing is created under the name.
        QTest::addColumn<QString>("left"); // what lies under the channel's name
        QTest::newRow("no channel at all") << "";
        QTest::newRow("a channel whose copy was killed") << "fifo";
        QTest::newRow("a plain file") << "file";
        QTest::newRow("a missing folder") << "no folder";
    }

    void nobodyListens() {
        QFETCH(QString, left);
        std::string where = folder();
        if (left == "fifo") {
            QCOMPARE(mkfifo(QFile::encodeName(channel()).constData(), 0600), 0);
        } else if (left == "file") {
            QFile file(channel());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        } else if (left == "no folder") {
            where += "/missing";
        }
        // The knock must fail both from this process and from the helper.
        QVERIFY(!wakeRunningCopy("Natalog", where));
        QCOMPARE(knockFromAnotherProcess(QString::fromStdString(where)), QString("nobody"));
        // The plain file keeps its contents: knocking neither truncates nor replaces it.
        if (left == "file") {
            QFile file(channel());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep"));
        }
        // Afterwards something lies under the name only in the "fifo" and "file" rows; in the "no
        // folder" row the channel path in the real folder was never made.
        QCOMPARE(QFileInfo::exists(channel()), !left.isEmpty() && left != "no folder");
    }

    // Whatever an earlier copy left under the name, the new holder listens on a FIFO of its own, and
    // takes it away when it goes.
    void listenerReplacesWhatWasLeftAndRemovesItsOwn() {
        // An empty plain file is left under the channel's name before the listener starts.
        QFile file(channel());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        {
            WakeUpListener listener("Natalog", folder());
            QVERIFY(listener.listening());
            // The leftover is replaced by a FIFO that grants no read or write to group or others.
            QVERIFY(isFifo(channel()));
            QFileInfo info(channel());
            QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        // Once the listener is destroyed its FIFO is gone, and a knock finds nobody.
        QVERIFY(!QFileInfo::exists(channel()));
        QVERIFY(!wakeRunningCopy("Natalog", folder()));
    }

    void noFolderNoChannel() {
        // Neither an empty folder string nor a missing folder gives a listener, and a knock with
        // an empty folder fails.
        WakeUpListener none("Natalog", "");
        QVERIFY(!none.listening());
        WakeUpListener missing("Natalog", folder() + "/missing");
        QVERIFY(!missing.listening());
        QVERIFY(!wakeRunningCopy("Natalog", ""));
    }

    void otherNamesAreNotWoken() {
        WakeUpListener listener("Natalog", folder());
        QSignalSpy woken(&listener, &WakeUpListener::wakeUpRequested);
        // A knock under another name finds no channel; the listener's own name still wakes it.
        QVERIFY(!wakeRunningCopy("Vellumar", folder()));
        QVERIFY(wakeRunningCopy("Natalog", folder()));
        QVERIFY(woken.wait(kWaitMs));
    }
};

QTEST_MAIN(TestWakeUpChannel)
#include "tst_wakeupchannel.moc"
