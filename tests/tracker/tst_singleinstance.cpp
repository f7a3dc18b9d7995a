/*
 * Tests platform::SingleInstance, a marker that one holder at a time owns per name and folder. It
 * is checked within one process, across processes through a helper program, after the holder is
 * killed, against children the holder starts, and in how runtimeFolder picks a folder. Holder runs
 * the helper with the folder and "Natalog" and keeps the first line it prints as its report. dir_
 * belongs to the test object, so every test function shares one temporary folder.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using platform::SingleInstance;

namespace {

constexpr int kWaitMs = 30000; // only an upper bound for a stuck helper; nothing waits for time to pass

// A helper process holding (or trying to take) the marker "Natalog" in `folder`.
struct Holder {
    QProcess process;
    QString firstLine;

    // Returns false when the helper fails to start or prints nothing within kWaitMs; otherwise
    // firstLine holds the trimmed report, such as "held", "busy" or, with "spawn", "held 1234".
    bool start(const QString& folder, const QStringList& extra = {}) {
        process.start(LOCK_HOLDER, QStringList{folder, "Natalog"} + extra);
        if (!process.waitForStarted(kWaitMs) || !process.waitForReadyRead(kWaitMs)) {
            return false;
        }
        firstLine = QString::fromLatin1(process.readLine()).trimmed();
        return true;
    }
    // Kills a helper that is still running, so a test that fails early leaves no process holding
    // the marker for later tests.
    ~Holder() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWaitMs);
        }
    }
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    std::string folder() const { return dir_.path().toStdString(); }

private slots:
    void oneHolderInOneProcess() {
        SingleInstance first("Natalog", folder());
        QVERIFY(first.held());
        QVERIFY(!first.anotherRunning());
        {
            // A second marker of the same name in the same process is refused, while another name
            // in the same folder is independent.
            SingleInstance second("Natalog", folder());
            QVERIFY(!second.held());
            QVERIFY(second.anotherRunning());
            SingleInstance otherName("Vellumar", folder());
            QVERIFY(otherName.held());
        }
        // After release the name can be taken again in this process.
        first.release();
        SingleInstance third("Natalog", folder());
        QVERIFY(third.held());
    }

    // Like a full atom table: no marker, but the program is not kept from running.
    void unusableFolderRunsWithoutMarker() {
        // The "missing" folder is never created, so the marker is neither held nor reported as
        // taken by another copy.
        SingleInstance marker("Natalog", dir_.filePath("missing").toStdString());
        QVERIFY(!marker.held());
        QVERIFY(!marker.anotherRunning());
    }

    void acrossProcesses() {
        Holder running;
        QVERIFY(running.start(dir_.path()));
        QCOMPARE(running.firstLine, QString("held"));
        QVERIFY(SingleInstance("Natalog", folder()).anotherRunning());

        Holder second;
        QVERIFY(second.start(dir_.path()));
        // A helper that finds the marker taken reports "busy" and still exits with code 0.
        QCOMPARE(second.firstLine, QString("busy"));
        QVERIFY(second.process.waitForFinished(kWaitMs));
        QCOMPARE(second.process.exitCode(), 0);

        // Closing the helper's standard input lets it end on its own; after that the name is free.
        running.process.closeWriteChannel(); // an ordinary end
        QVERIFY(running.process.waitForFinished(kWaitMs));
        QVERIFY(SingleInstance("Natalog", folder()).held());
    }

    void markerDiesWithAKilledProcess() {
        Holder running;
        QVERIFY(running.start(dir_.path()));
        QCOMPARE(running.firstLine, QString("held"));

        running.process.kill(); // SIGKILL: no clean-up code runs
        QVERIFY(running.process.waitForFinished(kWaitMs));

        // The marker is freed when the holding process dies, with no clean-up code run.
        SingleInstance next("Natalog", folder());
        QVERIFY(next.held());
    }

    // The address book started from the tracker's menu must not keep the tracker's marker alive.
    void programsStartedByTheHolderDoNotInheritIt() {
        Holder running;
        // With "spawn" the helper starts a child and reports "held <child pid>".
        QVERIFY(running.start(dir_.path(), {"spawn"}));
        const QStringList words = running.firstLine.split(' ');
        QCOMPARE(words.value(0), QString("held"));
        const pid_t child = static_cast<pid_t>(words.value(1).toLongLong());
        QVERIFY(child > 0);

        running.process.kill();
        QVERIFY(running.process.waitForFinished(kWaitMs));
        // Checked while the child still lives, and the child is killed before QVERIFY, because a
        // failing QVERIFY returns at once and would leave the child running.
        const bool free = SingleInstance("Natalog", folder()).held();
        kill(child, SIGKILL);
        QVERIFY(free);
    }

    void runtimeFolder_data() {
        QTest::addColumn<int>("mode"); // of the folder named in XDG_RUNTIME_DIR; 0: variable unset
        QTest::addColumn<bool>("usesIt");
        QTest::newRow("private runtime folder") << 0700 << true;
        QTest::newRow("writable by others: not trusted") << 0777 << false;
        QTest::newRow("unset") << 0 << false;
    }

    void runtimeFolder() {
        QFETCH(int, mode);
        QFETCH(bool, usesIt);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QString runtime = dir_.filePath("runtime");
        QDir().mkpath(runtime);
        // The "unset" row uses 0700, so a private folder exists even though the variable does not
        // name it.
        QCOMPARE(chmod(runtime.toLocal8Bit().constData(), static_cast<mode_t>(mode == 0 ? 0700 : mode)), 0);
        if (mode == 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        }
        const std::string folder = SingleInstance::runtimeFolder();
        // Restored straight after the call, before any check can return early, so the variable's
        // state never leaks into later tests.
        saved.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", saved);

        // The fallback for effective user 1000, for example, is "/tmp/runtime-1000".
        const std::string fallback = "/tmp/runtime-" + std::to_string(geteuid());
        QCOMPARE(folder, usesIt ? runtime.toStdString() : fallback);
        struct stat info {};
        // lstat checks the entry itself, not what a symlink points to: it must exist, be owned by
        // the effective user and have mode exactly 0700.
        QCOMPARE(lstat(folder.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, geteuid());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
