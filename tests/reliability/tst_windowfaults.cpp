/*
 * Fails each file system call of a main-window action in turn and checks that the window's list
 * and the file still agree. A clean run records the action's sequence of calls and the file each
 * call used. Every call index is then failed in a fresh window, with EIO, and also with ENOSPC
 * when the call is a write. runCase judges each run: an error box must appear unless the clean run
 * shows the failure is silent by design or on the journal. It also requires that no file is left
 * open.
 */
#include "FakeMessageService.h"
#include "FolderSnapshot.h"
#include "SyscallFaults.h"

#include "BookFixture.h"
#include "WindowFixture.h"

#include "Cp1251.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {

// A user's action in the main window, run with one of its file system calls failing.
using Action = std::function<void(WindowFixture&)>;

// prepare runs before the faults are armed, so its own calls are neither counted nor failed; only
// act's calls are.
struct Case {
    Action prepare; // before faults are armed
    Action act;
    bool listMayLead = false; // the list changes before the file is written, so it may show what failed
};

std::vector<contacts::ContactRecord> Book() {
    return {fixture::live(QStringLiteral("Иванов Иван"), 0), fixture::live(QStringLiteral("Петров Пётр"), 1),
            fixture::live(QStringLiteral("Сидоров"), 2)};
}

// A 10 × 10 bitmap, so the add also writes picture data and has more calls to fail.
picture::Picture photo() {
    QImage image(10, 10, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    return picture::Picture{picture::PictureKind::Bitmap, image};
}

// The names of the live records now in the file, sorted, as the list would show them after a restart.
QStringList namesInFile(const QString& base) {
    QStringList names;
    // Slot count is the file size over 728; only slots whose Deleted is 0 are listed.
    for (int slot = 0; slot < fixture::fileSize(base) / 728; ++slot) {
        const contacts::ContactRecord storedRecord = fixture::slotRecord(base, slot);
        if (storedRecord.Deleted == 0) {
            names << QString::fromStdU16String(contacts::fromCp1251(storedRecord.FIO));
        }
    }
    names.sort();
    return names;
}

bool errorShown(const WindowFixture& f) {
    for (const auto& shown : f.messages.shown) {
        if (shown.kind == platform::FakeMessageService::Kind::Error) {
            return true;
        }
    }
    return false;
}

// What one run leaves: its sorted captions, the calls made and their files, the complaints, and
// whether the mismatch came after a failed sync.
struct Outcome {
    QStringList list;
    std::vector<faults::Call> calls;
    std::vector<std::string> files;
    QString wrong;
    bool afterFailedSync = false;
};

// `clean` is the run without a fault, whose calls tell what the failing one was for.
Outcome runCase(const Case& c, const faults::Plan& plan, const Outcome* clean = nullptr) {
    WindowFixture f;
    f.start(Book());
    c.prepare(f);
    const QStringList listBefore = f.captions();
    // Taken before arming and compared after the action, so a descriptor the action leaves open
    // shows up as a difference.
    const int descriptors = faults::openDescriptorCount();
    faults::arm(plan, f.folderPath().toStdString());
    c.act(f);
    Outcome outcome;
    outcome.calls = faults::disarm();
    outcome.files = faults::callFiles();
    const bool fired = faults::fired();
    // The kind of call that was failed, looked up in this run's calls; Open is only a filler,
    // since afterFailedSync also needs fired.
    const faults::Call failed = fired ? outcome.calls.at(static_cast<std::size_t>(plan.failAt)) : faults::Call::Open;
    // Both this and onJournal are judged from the clean run's calls and files, so the first, clean
    // call of runCase never counts as silent or journal.
    const bool silent = fired && clean != nullptr &&
                        faults::silentByDesign(clean->calls, clean->files, static_cast<std::size_t>(plan.failAt));
    QStringList list = f.captions();
    list.sort();
    outcome.list = list;
    const bool onJournal =
        fired && clean != nullptr && faults::onJournal(clean->files, static_cast<std::size_t>(plan.failAt));
    // Counted before reopening, so whatever the reopening opens does not count against the window.
    const int openBefore = faults::openDescriptorCount();
    reliability::openAsTheNextProgramWould(f.folderPath().toStdString());
    QStringList wrong;
    // A fault that fired must show an error box, unless the clean run shows it is silent by design
    // or falls on the journal.
    if (fired && !silent && !onJournal && !errorShown(f)) {
        wrong << QStringLiteral("no error box");
    }
    // A journal failure must show no error and leave the same list as the clean run.
    if (onJournal && (errorShown(f) || list != clean->list)) {
        wrong << QStringLiteral("a journal failure changed the outcome");
    }
    if (!fired && errorShown(f)) {
        wrong << QStringLiteral("error box without a fault");
    }
    // The list may differ from the file only in a case whose list leads, when a fault fired and
    // the list changed.
    if (list != namesInFile(f.basePath()) && !(c.listMayLead && fired && list != listBefore)) {
        // A failed sync after a whole write: the slot already holds the new record, but the operation
        // ends as if nothing was written. Known, kept apart so that anything else still fails the test.
        outcome.afterFailedSync = fired && failed == faults::Call::Sync;
        wrong << QStringLiteral("list [%1] but file [%2]").arg(list.join(','), namesInFile(f.basePath()).join(','));
    }
    if (openBefore != descriptors) {
        wrong << QStringLiteral("file left open");
    }
    outcome.wrong = wrong.join(QStringLiteral("; "));
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestWindowFaults : public QObject {
    Q_OBJECT

private slots:
    void listAndFileAgree_data();
    void listAndFileAgree();
    // Totals over all data rows, printed once at the end.
    void cleanupTestCase() { qInfo("main window: faults injected %d, handled as expected %d", injected_, handled_); }

private:
    int injected_ = 0;
    int handled_ = 0;
};

void TestWindowFaults::listAndFileAgree_data() {
    QTest::addColumn<Case>("scenario");
    const Action nothing = [](WindowFixture&) {};
    QTest::newRow("add with a photo") << Case{
        nothing, [](WindowFixture& f) { f.addThroughEditor(QStringLiteral("Новиков"), photo()); }};
    QTest::newRow("delete") << Case{[](WindowFixture& f) { f.selectCaption(QStringLiteral("Петров Пётр")); },
                                    [](WindowFixture& f) {
                                        f.messages.queueAnswer(platform::Answer::Yes);
                                        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
                                    }};
    // The list shows the new name before the record is written: a failed write leaves them apart
    // until the next start, as the store operation's order has it.
    QTest::newRow("rename") << Case{[](WindowFixture& f) { f.selectCaption(QStringLiteral("Иванов Иван")); },
                                    [](WindowFixture& f) {
                                        f.whenEditorShown([&f](editor::ContactEditor&) {
                                            f.editorField("RzEditFIO")->setText(QStringLiteral("Яковлев"));
                                            QTest::mouseClick(f.buttonNamed("RzBitBtnSave"), Qt::LeftButton);
                                        });
                                        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
                                    },
                                    true};
}

void TestWindowFaults::listAndFileAgree() {
    QFETCH(Case, scenario);
    // The clean run must itself pass and make at least one call, since its calls give the indexes
    // to fail.
    const Outcome clean = runCase(scenario, faults::Plan{});
    QVERIFY2(clean.wrong.isEmpty(), qPrintable(clean.wrong));
    QVERIFY(!clean.calls.empty());
    QStringList wrong;
    QStringList afterFailedSync;
    int injected = 0;
    for (int index = 0; index < static_cast<int>(clean.calls.size()); ++index) {
        // Each index is failed with EIO; write calls are also failed with ENOSPC. For example, 5
        // calls of which 2 are writes give 7 runs.
        for (const faults::Plan& plan : {faults::Plan{index, EIO, false}, faults::Plan{index, ENOSPC, true}}) {
            if (plan.error == ENOSPC && clean.calls[static_cast<std::size_t>(index)] != faults::Call::Write) {
                continue;
            }
            ++injected;
            const Outcome outcome = runCase(scenario, plan, &clean);
            if (!outcome.wrong.isEmpty()) {
                (outcome.afterFailedSync ? afterFailedSync : wrong)
                    << QStringLiteral("call %1 (%2, errno %3): %4")
                           .arg(index)
                           .arg(QString::fromLatin1(faults::callName(clean.calls[static_cast<std::size_t>(index)])))
                           .arg(plan.error)
                           .arg(outcome.wrong);
            }
        }
    }
    // Runs with any complaint are subtracted: for example, 7 injected with 1 complaint gives 6
    // handled.
    const int handled = injected - static_cast<int>(wrong.size() + afterFailedSync.size());
    injected_ += injected;
    handled_ += handled;
    qInfo("%s: faults injected %d, handled as expected %d", QTest::currentDataTag(), injected, handled);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY2(afterFailedSync.isEmpty(), qPrintable(afterFailedSync.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowFaults)
#include "tst_windowfaults.moc"
