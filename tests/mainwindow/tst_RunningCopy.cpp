/*
 * Checks that RunningCopy allows one running copy per book path. Each test gives it a fresh
 * temporary folder as its runtime directory, where a listening copy leaves a .socket file. A later
 * copy for the same book learns from handOverToRunningCopy that it handed over, and the listening
 * copy then emits frontRequested. Copies for other books, or starting after the first copy ended,
 * run on their own. bringToFront is checked on a minimised widget.
 */
#include "RunningCopy.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

class TestRunningCopy : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder before each test, so a socket from one test never answers in the next.
    void init() {
        runtime_ = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime_->isValid());
    }

    // A second start for the same book hands over to the first, which is asked to come to the front.
    void secondStartForTheSameBookHandsOver() {
        mainwindow::RunningCopy first("/books/a/", runtime());
        // Nobody is listening yet, so the first start does not hand over; it must call
        // listenForLaterStarts to be found later.
        QVERIFY(!first.handOverToRunningCopy());
        QSignalSpy front(&first, &mainwindow::RunningCopy::frontRequested);
        first.listenForLaterStarts();

        mainwindow::RunningCopy second("/books/a/", runtime());
        QVERIFY(second.handOverToRunningCopy());
        // QTRY_COMPARE keeps the event loop running until the request reaches the first copy.
        QTRY_COMPARE(front.count(), 1);
    }

    void copiesForOtherBooksRunSideBySide() {
        mainwindow::RunningCopy first("/books/a/", runtime());
        first.listenForLaterStarts();
        mainwindow::RunningCopy other("/books/b/", runtime());
        // A different book path does not hand over even though another copy is listening.
        QVERIFY(!other.handOverToRunningCopy());
    }

    // A copy that ended (or was killed: its socket file stays behind) never keeps the next start from running.
    void startAfterTheFirstCopyEndedRunsAndListens() {
        QString socketName;
        {
            mainwindow::RunningCopy first("/books/a/", runtime());
            first.listenForLaterStarts();
            const QStringList sockets = QDir(runtime_->path()).entryList({"*.socket"}, QDir::System);
            QCOMPARE(sockets.size(), 1);
            // The name is kept so the file can be recreated after first is destroyed at the end of
            // this block.
            socketName = sockets.first();
        }
        // An empty file with the old socket's name, as a killed copy would leave behind.
        QFile stale(runtime_->filePath(socketName));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        mainwindow::RunningCopy again("/books/a/", runtime());
        // The leftover file does not count as a running copy, and listening still works
        // afterwards.
        QVERIFY(!again.handOverToRunningCopy());
        QSignalSpy front(&again, &mainwindow::RunningCopy::frontRequested);
        again.listenForLaterStarts();
        mainwindow::RunningCopy later("/books/a/", runtime());
        QVERIFY(later.handOverToRunningCopy());
        QTRY_COMPARE(front.count(), 1);
    }

    void bringToFrontRestoresAMinimisedWindow() {
        QWidget window;
        window.showMinimized();
        // A minimised window may never be reported as exposed, so either state is accepted before
        // the real check.
        QVERIFY(QTest::qWaitForWindowExposed(&window) || window.isMinimized());
        mainwindow::bringToFront(window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

private:
    // Converts the temporary folder's path to std::string, the type the RunningCopy constructor
    // takes here.
    std::string runtime() const { return runtime_->path().toStdString(); }
    std::unique_ptr<QTemporaryDir> runtime_;
};

QTEST_MAIN(TestRunningCopy)
#include "tst_RunningCopy.moc"
