/*
 * Checks how the main window and the birthday scan behave while another program holds a lock on
 * the book. Each data row pairs a read or write lock with one user action, and says whether that
 * action must be refused. A refused action ends with exactly one error box showing the system's
 * text for EAGAIN, and the file stays byte for byte as it was. The lock is then released, and an
 * add through the same window must succeed. The lock wait is cut short and an alarm guards each
 * test, so a hang ends the run instead of stopping it.
 */
#include "BookFixture.h"
#include "FakeClock.h"
#include "FakeMessageService.h"
#include "OtherProgramsLock.h"
#include "WindowFixture.h"

#include "BirthdayScan.h"
#include "Clock.h"
#include "FileCalls.h"
#include "IoError.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// What the user does while another program holds its lock on "Base.dat".
enum class Action { OpenWindow, Add, View, Rename, Delete };

// Three live records and no free slot, so any add appends a fourth slot at index 3.
std::vector<contacts::ContactRecord> Book() {
    return {fixture::live(QStringLiteral("Иванов Иван"), 0), fixture::live(QStringLiteral("Петров Пётр"), 1),
            fixture::live(QStringLiteral("Сидоров"), 2)};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `readable`: the contact can be read, so the editor opens for viewing and renaming.
void act(WindowFixture& f, Action action, bool readable) {
    switch (action) {
    case Action::OpenWindow:
        f.show();
        break;
    case Action::Add:
        f.addThroughEditor(QStringLiteral("Новиков"));
        break;
    case Action::View:
        f.selectCaption(QStringLiteral("Петров Пётр"));
        // The editor is expected to open only when the contact can be read, so its handler is
        // registered only then; viewing needs nothing done in it.
        if (readable) {
            f.whenEditorShown([](editor::ContactEditor&) {});
        }
        QTest::mouseClick(f.buttonNamed("RzBitBtnView"), Qt::LeftButton);
        break;
    case Action::Rename:
        f.selectCaption(QStringLiteral("Петров Пётр"));
        if (readable) {
            f.whenEditorShown([&f](editor::ContactEditor&) {
                f.editorField("RzEditFIO")->setText(QStringLiteral("Яковлев"));
                QTest::mouseClick(f.buttonNamed("RzBitBtnSave"), Qt::LeftButton);
            });
        }
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        break;
    case Action::Delete:
        f.selectCaption(QStringLiteral("Петров Пётр"));
        // Queues the answer for the delete's confirmation box before the click that raises it.
        f.messages.queueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        break;
    }
}

// Only error boxes count, in the order they were shown.
QStringList errorTexts(const WindowFixture& f) {
    QStringList texts;
    for (const auto& shown : f.messages.shown) {
        if (shown.kind == platform::FakeMessageService::Kind::Error) {
            texts << shown.text;
        }
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestLockedBook : public QObject {
    Q_OBJECT

private slots:
    // Limits how long an operation waits on the lock, so each refused case ends within the test's
    // time.
    void initTestCase() { contacts::setLockPatience(std::chrono::milliseconds(300)); }
    // A wait without end would stop the whole run; the alarm ends the program instead, as a failure.
    void init() { alarm(60); }
    void cleanup() { alarm(0); }

    void windowReportsTheLock_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("refused");
        const std::pair<const char*, Action> actions[] = {{"open the window", Action::OpenWindow},
                                                          {"add", Action::Add},
                                                          {"view", Action::View},
                                                          {"rename", Action::Rename},
                                                          {"delete", Action::Delete}};
        for (const auto& [name, action] : actions) {
            // A write lock refuses every action, even opening the window and viewing a contact.
            QTest::addRow("write lock, %s", name) << "write" << action << true;
            // Reading shares a read lock; only what writes is refused.
            const bool writes = action == Action::Add || action == Action::Rename || action == Action::Delete;
            QTest::addRow("read lock, %s", name) << "read" << action << writes;
        }
    }

    // Another program's lock makes the operation end with the standard error box and the system's
    // text after a short wait; nothing is written, and the window answers again.
    void windowReportsTheLock() {
        QFETCH(QString, lock);
        QFETCH(Action, action);
        QFETCH(bool, refused);
        WindowFixture f;
        f.create(Book());
        if (action != Action::OpenWindow) {
            f.show();
            QCOMPARE(f.captions().size(), 3);
        }
        const QByteArray before = fileBytes(f.basePath());
        {
            // The lock lives only in this scope and is released at its closing brace, before the
            // checks.
            const OtherProgramsLock other(f.basePath(), lock);
            QVERIFY(other.held());
            act(f, action, lock != QStringLiteral("write"));
            if (action == Action::OpenWindow) {
                // With the lock still held, opening must end its load with the error rather than
                // leave it pending.
                QVERIFY(!f.window->loadPending());
            }
        }
        const QStringList errors = errorTexts(f);
        if (refused) {
            // Exactly one error box, whose text is strerror(EAGAIN) in the local 8-bit encoding.
            QCOMPARE(errors, QStringList{QString::fromLocal8Bit(std::strerror(EAGAIN))});
            QCOMPARE(fileBytes(f.basePath()), before);
        } else {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        }
        // The lock gone, the same window works on.
        f.messages.shown.clear();
        // Nothing was written while the lock was held and the book has no free slot, so in every
        // row this add lands in slot 3.
        f.addThroughEditor(QStringLiteral("Новиков"));
        QVERIFY(errorTexts(f).isEmpty());
        QCOMPARE(fixture::slotRecord(f.basePath(), 3).FIO, fixture::cp1251(QStringLiteral("Новиков")));
    }

    void trackerScanReportsTheLock() {
        WindowFixture f; // only for its folder and book
        fixture::writeBase(f.basePath(), Book());
        const OtherProgramsLock other(f.basePath(), QStringLiteral("write"));
        QVERIFY(other.held());
        QPlainTextEdit area;
        // Stays 0 if the scan throws nothing, and then the comparison with EAGAIN fails.
        int errorNumber = 0;
        try {
            tracker::scanBirthdays(area, f.folderPath().toStdString(),
                                   platform::FakeClock(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 5))));
        } catch (const contacts::IoError& error) {
            errorNumber = error.errorNumber();
        }
        QCOMPARE(errorNumber, EAGAIN);
    }
};

QTEST_MAIN(TestLockedBook)
#include "tst_lockedbook.moc"
