#include "BaseFixture.h"
#include "FakeClock.h"
#include "FakeMessageService.h"
#include "OtherProgramsLock.h"
#include "WindowFixture.h"

#include "BirthdayScan.h"
#include "Clock.h"
#include "FileCalls.h"
#include "IoError.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// What the user does while another program holds its lock on "Base.dat".
enum class Action { OpenWindow, Add, View, Rename, Delete };

std::vector<contacts::TZapis> Book() {
    return {fixture::Live(QStringLiteral("Иванов Иван"), 0), fixture::Live(QStringLiteral("Петров Пётр"), 1),
            fixture::Live(QStringLiteral("Сидоров"), 2)};
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `readable`: the contact can be read, so the editor opens for viewing and renaming.
void Act(WindowFixture& f, Action action, bool readable) {
    switch (action) {
    case Action::OpenWindow:
        f.Show();
        break;
    case Action::Add:
        f.AddThroughEditor(QStringLiteral("Новиков"));
        break;
    case Action::View:
        f.SelectCaption(QStringLiteral("Петров Пётр"));
        if (readable) {
            f.WhenEditorShown([](editor::ContactEditor&) {});
        }
        QTest::mouseClick(f.Button("RzBitBtnView"), Qt::LeftButton);
        break;
    case Action::Rename:
        f.SelectCaption(QStringLiteral("Петров Пётр"));
        if (readable) {
            f.WhenEditorShown([&f](editor::ContactEditor&) {
                f.EditorField("RzEditFIO")->setText(QStringLiteral("Яковлев"));
                QTest::mouseClick(f.Button("RzBitBtnSave"), Qt::LeftButton);
            });
        }
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        break;
    case Action::Delete:
        f.SelectCaption(QStringLiteral("Петров Пётр"));
        f.messages.QueueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        break;
    }
}

QStringList ErrorTexts(const WindowFixture& f) {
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
    void initTestCase() { contacts::SetLockPatience(std::chrono::milliseconds(300)); }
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
        f.Create(Book());
        if (action != Action::OpenWindow) {
            f.Show();
            QCOMPARE(f.Captions().size(), 3);
        }
        const QByteArray before = FileBytes(f.BasePath());
        {
            const OtherProgramsLock other(f.BasePath(), lock);
            QVERIFY(other.Held());
            Act(f, action, lock != QStringLiteral("write"));
            if (action == Action::OpenWindow) {
                QVERIFY(!f.window->loadPending());
            }
        }
        const QStringList errors = ErrorTexts(f);
        if (refused) {
            QCOMPARE(errors, QStringList{QString::fromLocal8Bit(std::strerror(EAGAIN))});
            QCOMPARE(FileBytes(f.BasePath()), before);
        } else {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        }
        // The lock gone, the same window works on.
        f.messages.shown.clear();
        f.AddThroughEditor(QStringLiteral("Новиков"));
        QVERIFY(ErrorTexts(f).isEmpty());
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 3).FIO, fixture::Cp1251(QStringLiteral("Новиков")));
    }

    void trackerScanReportsTheLock() {
        WindowFixture f; // only for its folder and book
        fixture::WriteBase(f.BasePath(), Book());
        const OtherProgramsLock other(f.BasePath(), QStringLiteral("write"));
        QVERIFY(other.Held());
        QTextEdit area;
        int errorNumber = 0;
        try {
            tracker::scanBirthdays(area, f.Folder().toStdString(),
                                   platform::FakeClock(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 5))));
        } catch (const contacts::IoError& error) {
            errorNumber = error.errorNumber();
        }
        QCOMPARE(errorNumber, EAGAIN);
    }
};

QTEST_MAIN(TestLockedBook)
#include "tst_lockedbook.moc"
