/*
 * Tests BirthdayReminder, the tracker's always-on-top window, with a fake clock set to 9:00 on 15
 * June 2026, a fake launcher and a message service that records every box. init builds the
 * reminder over one temporary folder that serves as both the data folder and the program folder.
 * The tests call startWatching directly instead of waiting out the 10 s start delay, and stand for
 * a new day with MidnightTimer::tick after moving the clock. They cover the fixed layout, which
 * births are announced, retries after a failed start-up scan, a book locked by another program,
 * the nightly rescans, the close button, bringBack, the tray menu with its stop question, and
 * separate data and program folders.
 */
#include "BaseFixture.h"
#include "BirthdayReminder.h"
#include "Clock.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Launcher.h"
#include "MidnightTimer.h"
#include "OtherProgramsLock.h"
#include "Watchdog.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <sys/stat.h>

using Kind = platform::FakeMessageService::Kind;
using fixture::born;
using fixture::contact;
using tracker::BirthdayReminder;

// Registered so Answer values can form a data column in stopQuestion_data.
Q_DECLARE_METATYPE(platform::Answer)

namespace {

// Remembers whether the start-up timer was running while a box stood open.
class WatchingMessages : public platform::FakeMessageService {
public:
    // Before recording the box it checks whether the start-up timer Timer1 was running. The flag
    // only ever turns on, so a single box shown while the timer ran is enough to fail the test
    // that reads it.
    void error(const QString& text) override {
        const auto* timer = owner ? owner->findChild<QTimer*>("Timer1") : nullptr;
        timerRanDuringBox = timerRanDuringBox || (timer && timer->isActive());
        FakeMessageService::error(text);
    }
    // The widget handed to createMessages; while null, no timer is looked up.
    QWidget* owner = nullptr;
    bool timerRanDuringBox = false;
};

} // namespace

class TestBirthdayReminder : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<platform::FakeClock> clock_;
    platform::FakeLauncher launcher_;
    // Set by createMessages each time the reminder asks for its service; the service itself goes
    // to the reminder in the returned unique_ptr.
    WatchingMessages* messages_ = nullptr;
    std::unique_ptr<BirthdayReminder> reminder_;
    // The lambda in init reads this field when called, so bringBack rows can change the answer
    // after the reminder was built.
    bool trayAvailable_ = false;

    QString path(const char* name) const { return dir_->filePath(name); }
    // Finds a child by object name and stops the whole test program if it is missing, so a renamed
    // widget fails loudly instead of being used through null.
    template <typename T> T* child(const char* name) const {
        T* found = reminder_->findChild<T*>(name);
        if (!found) {
            qFatal("no child %s", name);
        }
        return found;
    }
    QPlainTextEdit* reminderText() const { return child<QPlainTextEdit>("RzRichEdit1"); }
    QSystemTrayIcon* trayIcon() const { return child<QSystemTrayIcon>("RxTrayIcon1"); }
    QTimer* startDelay() const { return child<QTimer>("Timer1"); }
    tracker::MidnightTimer* midnightTimer() const { return child<tracker::MidnightTimer>("RxClock1"); }
    // Moves the fake clock one day on and then ticks, so the midnight timer sees the date change.
    void nextDay() {
        clock_->set(clock_->now().addDays(1));
        midnightTimer()->tick();
    }
    // Puts a FIFO with owner read and write (0600) where Base.dat was, so the scan fails; the test
    // below expects the EINVAL text from it.
    void makeFifoBase() {
        QFile::remove(path("Base.dat"));
        QCOMPARE(mkfifo(path("Base.dat").toLocal8Bit().constData(), 0600), 0);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // Today is 15 June, so a birth on the 15th is today, and the rows below show how far ahead
        // announcements reach.
        clock_ = std::make_unique<platform::FakeClock>(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        launcher_ = platform::FakeLauncher();
        tracker::TrackerServices services;
        // Data folder first, program folder second. Here both are the same temporary folder;
        // dataAndProgramFoldersApart sets them apart.
        services.folders = {dir_->path().toStdString(), dir_->path().toStdString()};
        services.clock = clock_.get();
        services.launcher = &launcher_;
        // Each call makes a new WatchingMessages tied to its owner and keeps a pointer to it in
        // messages_.
        services.createMessages = [this](QWidget* owner) {
            auto messages = std::make_unique<WatchingMessages>();
            messages->owner = owner;
            messages_ = messages.get();
            return messages;
        };
        // Reset for each test, since members keep their values from one test function to the next.
        trayAvailable_ = false;
        services.trayAvailable = [this] { return trayAvailable_; };
        reminder_ = std::make_unique<BirthdayReminder>(std::move(services));
    }

    void cleanup() { reminder_.reset(); }

    void windowLayout() {
        QCOMPARE(reminder_->windowTitle(), QString("Информация о днях рождения"));
        // Equal minimum and maximum sizes fix the window at 383 by 266.
        QCOMPARE(reminder_->minimumSize(), QSize(383, 266));
        QCOMPARE(reminder_->maximumSize(), QSize(383, 266));
        const Qt::WindowFlags flags = reminder_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        // The customize hint combined with none of these flags leaves no close, minimize, maximize
        // or system-menu control in the frame.
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint}) {
            QVERIFY(!flags.testFlag(button));
        }
        QCOMPARE(reminder_->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        const QFont font = reminderText()->font();
        QVERIFY(font.bold());
        QCOMPARE(font.pixelSize(), 21);
        // The reminder and the button are drawn in the one face of every window of both programs.
        QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
        QCOMPARE(QFontInfo(reminder_->font()).family(), QString("Liberation Sans"));
        QCOMPARE(QFontInfo(reminder_->font()).pixelSize(), 11);
        QCOMPARE(reminderText()->currentCharFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(reminderText()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!reminderText()->isReadOnly());
        // The text takes the top 226 pixels; the button sits 8 below it at x 280, and 280 + 97 =
        // 377 leaves 6 pixels to the right edge at 383.
        QCOMPARE(reminderText()->size(), QSize(383, 226));
        auto* close = child<QPushButton>("RzBitBtnZapClose");
        QCOMPARE(close->text(), QString("Закрыть"));
        QCOMPARE(close->mapTo(reminder_.get(), QPoint(0, 0)), QPoint(280, 226 + 8));
        QCOMPARE(close->width(), 97);
    }

    void nothingBeforeTheStartDelay() {
        QVERIFY(!reminder_->isVisible());
        QVERIFY(!trayIcon()->isVisible());
        QVERIFY(!midnightTimer()->isEnabled());
        QVERIFY(startDelay()->isActive());
        // 10000 ms, the 10 s the first scan waits after start.
        QCOMPARE(startDelay()->interval(), 10000);
    }

    void startUpStep_data() {
        QTest::addColumn<bool>("baseExists");
        QTest::addColumn<double>("born");
        QTest::addColumn<bool>("shown");
        // With today 15 June, births from the 15th to the 20th are announced, that is today plus
        // five days, and the 21st is not. With no Base.dat nothing shows, and no box either.
        QTest::newRow("birthday today") << true << born(1980, 6, 15) << true;
        QTest::newRow("birthday in 5 days") << true << born(1980, 6, 20) << true;
        QTest::newRow("nothing this week") << true << born(1980, 6, 21) << false;
        QTest::newRow("no Base.dat") << false << 0.0 << false;
    }

    void startUpStep() {
        QFETCH(bool, baseExists);
        QFETCH(double, born);
        QFETCH(bool, shown);
        if (baseExists) {
            QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Иванов Иван", born)}));
        }

        reminder_->startWatching();

        // After the first scan the tray icon and the midnight timer are on whether or not the
        // window shows, and the start delay has stopped.
        QCOMPARE(reminder_->isVisible(), shown);
        QVERIFY(trayIcon()->isVisible());
        QVERIFY(midnightTimer()->isEnabled());
        QVERIFY(!startDelay()->isActive());
        QVERIFY(messages_->shown.isEmpty());
    }

    // More announcements than the area holds: the reader starts at the first one, today's.
    void longTextIsShownFromItsBeginning() {
        // Four announcements, more than the area holds, so the scroll bar gets a range; both the
        // bar and the cursor must still be at the top.
        QVERIFY(fixture::writeBase(path("Base.dat"),
                                   {contact("Сегодняшний", born(1980, 6, 15)), contact("Первый", born(1980, 6, 16)),
                                    contact("Второй", born(1980, 6, 17)), contact("Третий", born(1980, 6, 18))}));
        reminder_->startWatching();
        // Layout and scroll range are settled only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(reminder_.get()));
        QVERIFY(reminderText()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(reminderText()->verticalScrollBar()->value(), 0);
        QCOMPARE(reminderText()->textCursor().position(), 0);
    }

    void failedStartUpScanRetriesWithOneBoxAtATime() {
        makeFifoBase();

        reminder_->startWatching();

        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].kind, Kind::Error);
        // The box carries the system's text for EINVAL. timerRanDuringBox staying false shows the
        // start delay was stopped while the box stood open.
        QCOMPARE(messages_->shown[0].text, QString::fromLocal8Bit(std::strerror(EINVAL)));
        QVERIFY(!messages_->timerRanDuringBox);
        // After the box the delay is armed again with the same 10 s, so the step runs once more.
        QVERIFY(startDelay()->isActive());
        QCOMPARE(startDelay()->interval(), 10000);
        QVERIFY(trayIcon()->isVisible());
        QVERIFY(midnightTimer()->isEnabled());
        QVERIFY(!reminder_->isVisible());

        reminder_->startWatching();
        // A second failure gives a second box and arms the delay again.
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(startDelay()->isActive());

        // The FIFO is removed first, so that writeBase creates a regular file in its place.
        QVERIFY(QFile::remove(path("Base.dat")));
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Иванов Иван", born(1980, 6, 15))}));
        reminder_->startWatching();
        // A scan that succeeds adds no box, leaves the delay stopped and shows the birthday.
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(!startDelay()->isActive());
        QVERIFY(reminder_->isVisible());
    }

    // The scan waits for another program's lock only a while: the start-up step then reports it in the
    // error box and tries again later, the nightly one stays silent, and the tray menu answers between.
    void lockedBookIsReportedAndTheMenuStillAnswers() {
        // Born 17 June, inside the announcement range, so the window would show if the book could
        // be read.
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Иванов Иван", born(1980, 6, 17))}));
        // Holds the lock on Base.dat, as another program would, until other is reset.
        auto other = std::make_unique<OtherProgramsLock>(path("Base.dat"));
        QVERIFY(other->held());
        {
            // If either scan waited for the lock without end, the watchdog stops the test program
            // after a minute instead of letting it hang.
            const Watchdog watchdog(std::chrono::minutes(1), "the scan still waits for the lock");
            reminder_->startWatching();
            // The nightly scan meets the same lock, but the one box seen below is the start-up
            // scan's: the nightly failure stays silent.
            nextDay();
        }

        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].kind, Kind::Error);
        // The system's text for EAGAIN, the code reported while the lock is held by someone else.
        QCOMPARE(messages_->shown[0].text, QString::fromLocal8Bit(std::strerror(EAGAIN)));
        QVERIFY(startDelay()->isActive());
        QVERIFY(trayIcon()->isVisible());
        QVERIFY(midnightTimer()->isEnabled());
        QVERIFY(!reminder_->isVisible());

        // Answering No shows the tray menu still answers while the start-up step waits to retry,
        // without stopping the tracker.
        messages_->queueAnswer(platform::Answer::No);
        child<QAction>("N2")->trigger();
        QCOMPARE(messages_->shown.size(), 2);
        QCOMPARE(messages_->shown[1].text, QString("Прекратить наблюдение?"));

        // Once the lock is released, the retried start-up scan reads the book and shows the window
        // without another box.
        other.reset();
        reminder_->startWatching();
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(!startDelay()->isActive());
        QVERIFY(reminder_->isVisible());
    }

    void dailyStepAtEachNewDay() {
        // Born 16 June: tomorrow on the first day, today after one midnight.
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Завтрашний", born(1980, 6, 16))}));
        reminder_->startWatching();
        QVERIFY(reminder_->isVisible());
        child<QPushButton>("RzBitBtnZapClose")->click();

        // 23:59:59 on the same day: a tick without a date change must neither rescan nor show the
        // window.
        clock_->set(QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59)));
        midnightTimer()->tick();
        QVERIFY2(!reminder_->isVisible(), "no new day yet");

        nextDay(); // the birthday is today now
        QVERIFY(reminder_->isVisible());
        QVERIFY(reminderText()->toPlainText().contains("Сегодня день рождения у\nЗавтрашний."));

        // On 17 June the birthday is past, so the text is empty, yet a window already shown stays
        // shown.
        nextDay(); // nothing left to announce: the window stays, now empty
        QVERIFY(reminder_->isVisible());
        QCOMPARE(reminderText()->toPlainText(), QString());

        // The clock goes from 17 to 20 June, so a birth on the 21st is one day away and inside the
        // range.
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Через день", born(1980, 6, 21))}));
        clock_->set(clock_->now().addDays(3)); // asleep across three midnights, woken on 20 June
        // Hidden first, so showing again proves the late tick rescanned even though three
        // midnights passed at once.
        reminder_->hide();
        midnightTimer()->tick();
        QVERIFY(reminder_->isVisible());
        QVERIFY(messages_->shown.isEmpty());
    }

    void failedDailyScanIsSilent() {
        // The first scan runs on a folder with no book and shows nothing. Only then does the book
        // become unreadable, so the failure seen is the nightly one.
        reminder_->startWatching();
        makeFifoBase();

        nextDay();

        QVERIFY(messages_->shown.isEmpty());
        QVERIFY(!reminder_->isVisible());
        // The midnight timer stays on for the following night.
        QVERIFY(midnightTimer()->isEnabled());
    }

    void closeButtonHidesAndTrayStays() {
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Иванов Иван", born(1980, 6, 15))}));
        reminder_->startWatching();
        QVERIFY(QTest::qWaitForWindowExposed(reminder_.get()));

        QTest::mouseClick(child<QPushButton>("RzBitBtnZapClose"), Qt::LeftButton);

        QVERIFY(!reminder_->isVisible());
        QVERIFY(trayIcon()->isVisible());
    }

    // A second start of the tracker, after the reminder was closed with "Закрыть".
    void bringBack_data() {
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<bool>("shown");
        // Today's birthday and no tray: bringBack shows the window, since the tray offers no way
        // back.
        QTest::newRow("no tray: the window is the way back") << true << QDate(1980, 6, 15) << false << true;
        QTest::newRow("birthday in the next days, no tray") << true << QDate(1980, 6, 17) << false << true;
        // With a tray to show the icon, bringBack leaves the window hidden.
        QTest::newRow("the tray shows the icon: no effect") << true << QDate(1980, 6, 15) << true << false;
        // 2 January is far outside the range, so there is nothing to bring back.
        QTest::newRow("nothing to announce") << true << QDate(1980, 1, 2) << false << false;
        // Before the first scan there is nothing to show, and the start delay stays active.
        QTest::newRow("before the first scan") << false << QDate(1980, 6, 15) << false << false;
    }

    void bringBack() {
        QFETCH(bool, scanned);
        QFETCH(QDate, birthday);
        QFETCH(bool, trayShown);
        QFETCH(bool, shown);
        // The book is written in every row, so only the scanned flag decides whether a scan ran.
        QVERIFY(fixture::writeBase(path("Base.dat"),
                                   {contact("Иванов Иван", born(birthday.year(), birthday.month(), birthday.day()))}));
        if (scanned) {
            reminder_->startWatching();
            QTest::mouseClick(child<QPushButton>("RzBitBtnZapClose"), Qt::LeftButton);
        }
        QVERIFY(!reminder_->isVisible());
        // Set after the scan, so only bringBack sees the row's tray state.
        trayAvailable_ = trayShown;

        reminder_->bringBack();

        QCOMPARE(reminder_->isVisible(), shown);
        // Only the rows that scanned stopped the start delay; bringBack leaves it as it was.
        QCOMPARE(startDelay()->isActive(), !scanned);
        QVERIFY(messages_->shown.isEmpty());
    }

    void trayIconAndMenu() {
        reminder_->startWatching();
        QCOMPARE(trayIcon()->toolTip(), QString("Vellumar v4.0"));
        QVERIFY(!trayIcon()->icon().isNull());
        auto* menu = child<QMenu>("RxPopupMenu1");
        QCOMPARE(trayIcon()->contextMenu(), menu);
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            // Each entry becomes name|text, or name|- for a separator, so a single list comparison
            // checks order, names and texts.
            entries << action->objectName() + (action->isSeparator() ? "|-" : "|" + action->text());
        }
        QCOMPARE(entries, QStringList({"Vellumar1|Запустить Vellumar...", "N1|-", "N2|Прекратить наблюдение..."}));
        // No default action, so a plain click on the icon runs nothing.
        QVERIFY(menu->defaultAction() == nullptr);

        // The icon itself answers no button: only its menu acts.
        for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
            // Emitting activated stands for the clicks. None of the three may show the window,
            // open a box or start a program.
            emit trayIcon()->activated(reason);
        }
        QVERIFY(!reminder_->isVisible());
        QVERIFY(messages_->shown.isEmpty());
        QVERIFY(launcher_.startedPrograms.isEmpty());
    }

    void startAddressBook_data() {
        QTest::addColumn<QString>("present"); // what lies at "<folder>/Vellumar"
        QTest::addColumn<bool>("started");
        // Only a regular file counts: a folder of that name is not started and gets the same
        // information box as nothing at all.
        QTest::newRow("program file beside the tracker") << "file" << true;
        QTest::newRow("no program file") << "" << false;
        QTest::newRow("a folder of that name") << "folder" << false;
    }

    void startAddressBook() {
        QFETCH(QString, present);
        QFETCH(bool, started);
        if (present == "file") {
            // An empty file is enough, since the test checks only the path handed to the launcher.
            QFile program(path("Vellumar"));
            QVERIFY(program.open(QIODevice::WriteOnly));
        } else if (present == "folder") {
            QVERIFY(QDir(dir_->path()).mkdir("Vellumar"));
        }

        child<QAction>("Vellumar1")->trigger();

        QCOMPARE(launcher_.startedPrograms, started ? QStringList{path("Vellumar")} : QStringList());
        if (started) {
            QVERIFY(messages_->shown.isEmpty());
        } else {
            QCOMPARE(messages_->shown.size(), 1);
            QCOMPARE(messages_->shown[0].kind, Kind::Information);
            QCOMPARE(messages_->shown[0].text, QString("Файл программы Vellumar v4.0 не найден!"));
        }
    }

    // Installed, the book lives in the per-user data folder and the address book beside the tracker: each is
    // looked for in its own folder, and the same names in the other folder are never taken.
    void dataAndProgramFoldersApart() {
        // A second folder for the program. Each folder gets a book and a program file, so looking
        // in the wrong one shows in either check.
        QTemporaryDir programs;
        QVERIFY(fixture::writeBase(path("Base.dat"), {contact("Книга пользователя", born(1980, 6, 15))}));
        QVERIFY(fixture::writeBase(programs.filePath("Base.dat"), {contact("Чужая книга", born(1980, 6, 15))}));
        for (const QString& program : {programs.filePath("Vellumar"), path("Vellumar")}) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The reminder from init is dropped and rebuilt with its two folders apart.
        reminder_.reset();
        tracker::TrackerServices services;
        services.folders = {dir_->path().toStdString(), programs.path().toStdString()};
        services.clock = clock_.get();
        services.launcher = &launcher_;
        // A plain fake: this test reads no boxes, so messages_ is not updated.
        services.createMessages = [](QWidget*) { return std::make_unique<platform::FakeMessageService>(); };
        reminder_ = std::make_unique<BirthdayReminder>(std::move(services));

        reminder_->startWatching();
        QVERIFY(reminder_->isVisible());
        QVERIFY(reminderText()->toPlainText().contains("Книга пользователя"));
        QVERIFY(!reminderText()->toPlainText().contains("Чужая книга"));
        child<QAction>("Vellumar1")->trigger();
        // The program is started from the program folder, never from the data folder.
        QCOMPARE(launcher_.startedPrograms, QStringList{programs.filePath("Vellumar")});
    }

    void stopQuestion_data() {
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<bool>("visibleAfter");
        // Yes emits stopRequested and leaves the window as it was; No hides a shown window and
        // emits nothing.
        QTest::newRow("Yes ends the tracker") << true << platform::Answer::Yes << true << true;
        QTest::newRow("No hides the shown window") << true << platform::Answer::No << false << false;
        QTest::newRow("No while hidden changes nothing") << false << platform::Answer::No << false << false;
    }

    void stopQuestion() {
        QFETCH(bool, visibleBefore);
        QFETCH(platform::Answer, answer);
        QFETCH(bool, stops);
        QFETCH(bool, visibleAfter);
        reminder_->startWatching();
        // Shown or hidden as the row says, whatever the scan decided.
        reminder_->setVisible(visibleBefore);
        QSignalSpy stop(reminder_.get(), &BirthdayReminder::stopRequested);
        messages_->queueAnswer(answer);

        child<QAction>("N2")->trigger();

        QCOMPARE(messages_->shown.size(), 1);
        const auto& question = messages_->shown[0];
        QCOMPARE(question.kind, Kind::Question);
        QCOMPARE(question.text, QString("Прекратить наблюдение?"));
        QCOMPARE(question.title, QString("Natalog v2.0"));
        // The question must offer exactly the Yes and No buttons.
        QCOMPARE(question.buttons, platform::QuestionButtons::YesNo);
        QCOMPARE(stop.count(), stops ? 1 : 0);
        QCOMPARE(reminder_->isVisible(), visibleAfter);
        QVERIFY(trayIcon()->isVisible());
    }
};

QTEST_MAIN(TestBirthdayReminder)
#include "tst_birthdayreminder.moc"
