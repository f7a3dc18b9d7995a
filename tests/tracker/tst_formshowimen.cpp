/*
 * Tests TFormShowImen, a reminder window that lives in the system tray, built with a fake clock, a
 * fake launcher and fake message boxes so that each step can be driven by hand. A new form only
 * runs Timer1 at 10 s. Calling Timer1Timer runs the start-up scan, which shows the tray icon,
 * enables the daily alarm RxClock1 and shows the window only when something is due. A failed
 * start-up scan keeps Timer1 running so that it is tried again. Moving the clock past midnight and
 * ticking the alarm runs the daily scan, which reports nothing when it fails. The tray menu starts
 * another program or asks whether to stop, and emits StopRequested on Yes.
 */
#include "BaseFixture.h"
#include "Clock.h"
#include "DailyAlarm.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Launcher.h"
#include "OtherProgramsLock.h"
#include "TFormShowImen.h"
#include "Watchdog.h"

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <sys/stat.h>

using Kind = platform::FakeMessageService::Kind;
using fixture::Born;
using fixture::Contact;
using tracker::TFormShowImen;

Q_DECLARE_METATYPE(platform::Answer)

namespace {

// Remembers whether the start-up timer was running while a box stood open.
class WatchingMessages : public platform::FakeMessageService {
public:
    // Looks up Timer1 on the owner at the moment a box opens; once the flag is set it stays true.
    void Error(const QString& text) override {
        const auto* timer = owner ? owner->findChild<QTimer*>("Timer1") : nullptr;
        timerRanDuringBox = timerRanDuringBox || (timer && timer->isActive());
        FakeMessageService::Error(text);
    }
    // The window this service was made for; the factory in init sets it.
    QWidget* owner = nullptr;
    bool timerRanDuringBox = false;
};

} // namespace

class TestFormShowImen : public QObject {
    Q_OBJECT
private:
    // Recreated in init, so each test gets a fresh folder and a fresh clock.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<platform::FakeClock> clock_;
    platform::FakeLauncher launcher_;
    // Points at the service the form created through createMessages. The unique_ptr goes to the
    // form, so the pointer is only used while form_ lives.
    WatchingMessages* messages_ = nullptr;
    std::unique_ptr<TFormShowImen> form_;

    QString Path(const char* name) const { return dir_->filePath(name); }
    // Aborts the whole run on a missing child, because every test relies on these object names.
    template <typename T> T* Child(const char* name) const {
        T* child = form_->findChild<T*>(name);
        if (!child) {
            qFatal("no child %s", name);
        }
        return child;
    }
    QTextEdit* Text() const { return Child<QTextEdit>("RzRichEdit1"); }
    QSystemTrayIcon* Tray() const { return Child<QSystemTrayIcon>("RxTrayIcon1"); }
    QTimer* Timer1() const { return Child<QTimer>("Timer1"); }
    tracker::DailyAlarm* Alarm() const { return Child<tracker::DailyAlarm>("RxClock1"); }
    // Moves the fake clock one day ahead and ticks the alarm by hand, as a real midnight would.
    void NextDay() {
        clock_->Set(clock_->Now().addDays(1));
        Alarm()->Tick();
    }
    // A FIFO named Base.dat makes every scan fail for as long as it exists; the tests expect the
    // EINVAL message from it.
    void MakeFifoBase() {
        QFile::remove(Path("Base.dat"));
        QCOMPARE(mkfifo(Path("Base.dat").toLocal8Bit().constData(), 0600), 0);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        clock_ = std::make_unique<platform::FakeClock>(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        // Clears the list of programs the launcher has recorded as started.
        launcher_ = platform::FakeLauncher();
        tracker::TrackerServices services;
        services.folder = dir_->path().toStdString();
        services.clock = clock_.get();
        services.launcher = &launcher_;
        // The form asks for its message service with itself as owner. Keeping the raw pointer lets
        // the tests read every box it shows.
        services.createMessages = [this](QWidget* owner) {
            auto messages = std::make_unique<WatchingMessages>();
            messages->owner = owner;
            messages_ = messages.get();
            return messages;
        };
        form_ = std::make_unique<TFormShowImen>(std::move(services));
    }

    // Destroys the form after each test, before init replaces the folder and clock it uses.
    void cleanup() { form_.reset(); }

    // The window has a fixed size of 383x266, stays on top, has no title-bar buttons and is
    // centred on the primary screen.
    void windowLayout() {
        QCOMPARE(form_->windowTitle(), QString("Информация о днях рождения"));
        QCOMPARE(form_->minimumSize(), QSize(383, 266));
        QCOMPARE(form_->maximumSize(), QSize(383, 266));
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint}) {
            QVERIFY(!flags.testFlag(button));
        }
        QCOMPARE(form_->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        const QFont font = Text()->font();
        QVERIFY(font.bold());
        QCOMPARE(font.pixelSize(), 21);
        // The reminder and the button are drawn in the one face of every window of both programs.
        QCOMPARE(QFontInfo(font).family(), QString("Liberation Sans"));
        QCOMPARE(QFontInfo(form_->font()).family(), QString("Liberation Sans"));
        QCOMPARE(QFontInfo(form_->font()).pixelSize(), 11);
        QCOMPARE(Text()->textColor(), QColor(255, 0, 0));
        QCOMPARE(Text()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!Text()->isReadOnly());
        QCOMPARE(Text()->size(), QSize(383, 226));
        auto* close = Child<QPushButton>("RzBitBtnZapClose");
        QCOMPARE(close->text(), QString("Закрыть"));
        // The close button sits 8 pixels below the text area, whose height is 226.
        QCOMPARE(close->mapTo(form_.get(), QPoint(0, 0)), QPoint(280, 226 + 8));
        QCOMPARE(close->width(), 97);
    }

    // Until Timer1 fires after 10000 ms, nothing is shown and the alarm is off.
    void nothingBeforeTheStartDelay() {
        QVERIFY(!form_->isVisible());
        QVERIFY(!Tray()->isVisible());
        QVERIFY(!Alarm()->IsEnabled());
        QVERIFY(Timer1()->isActive());
        QCOMPARE(Timer1()->interval(), 10000);
    }

    void startUpStep_data() {
        QTest::addColumn<bool>("baseExists");
        QTest::addColumn<double>("born");
        QTest::addColumn<bool>("shown");
        QTest::newRow("birthday today") << true << Born(1980, 6, 15) << true;
        QTest::newRow("birthday in 5 days") << true << Born(1980, 6, 20) << true;
        QTest::newRow("nothing this week") << true << Born(1980, 6, 21) << false;
        // A missing Base.dat is not an error: no box is shown and the window stays hidden.
        QTest::newRow("no Base.dat") << false << 0.0 << false;
    }

    void startUpStep() {
        QFETCH(bool, baseExists);
        QFETCH(double, born);
        QFETCH(bool, shown);
        if (baseExists) {
            QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Иванов Иван", born)}));
        }

        // Calls the timer slot directly instead of waiting the ten seconds.
        form_->Timer1Timer();

        QCOMPARE(form_->isVisible(), shown);
        QVERIFY(Tray()->isVisible());
        QVERIFY(Alarm()->IsEnabled());
        // Success stops Timer1, so the start-up step runs only once.
        QVERIFY(!Timer1()->isActive());
        QVERIFY(messages_->shown.isEmpty());
    }

    // More announcements than the area holds: the reader starts at the first one, today's.
    void longTextIsShownFromItsBeginning() {
        QVERIFY(fixture::WriteBase(Path("Base.dat"),
                                   {Contact("Сегодняшний", Born(1980, 6, 15)), Contact("Первый", Born(1980, 6, 16)),
                                    Contact("Второй", Born(1980, 6, 17)), Contact("Третий", Born(1980, 6, 18))}));
        form_->Timer1Timer();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // A positive scroll maximum proves the text overflows the area, so the checks at position
        // 0 mean something.
        QVERIFY(Text()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(Text()->verticalScrollBar()->value(), 0);
        QCOMPARE(Text()->textCursor().position(), 0);
    }

    void failedStartUpScanRetriesWithOneBoxAtATime() {
        MakeFifoBase();

        form_->Timer1Timer();

        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].kind, Kind::Error);
        QCOMPARE(messages_->shown[0].text, QString::fromLocal8Bit(std::strerror(EINVAL)));
        // Timer1 was stopped while the error box stood open, so no second box could pile up on the
        // first.
        QVERIFY(!messages_->timerRanDuringBox);
        // After the box closes, the timer runs again at the same 10 s, so the start-up step will
        // be tried again.
        QVERIFY(Timer1()->isActive());
        QCOMPARE(Timer1()->interval(), 10000);
        QVERIFY(Tray()->isVisible());
        QVERIFY(Alarm()->IsEnabled());
        QVERIFY(!form_->isVisible());

        // Each retry that fails adds exactly one more box.
        form_->Timer1Timer();
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(Timer1()->isActive());

        QVERIFY(QFile::remove(Path("Base.dat")));
        QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Иванов Иван", Born(1980, 6, 15))}));
        // Once the file is readable, the retry succeeds, no further box appears and the timer
        // stops.
        form_->Timer1Timer();
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(!Timer1()->isActive());
        QVERIFY(form_->isVisible());
    }

    // The scan waits for another program's lock only a while: the start-up step then reports it in the
    // error box and tries again later, the nightly one stays silent, and the tray menu answers between.
    void lockedBookIsReportedAndTheMenuStillAnswers() {
        QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Иванов Иван", Born(1980, 6, 17))}));
        // While this object holds its lock on Base.dat, the scan waits and then fails with EAGAIN.
        auto other = std::make_unique<OtherProgramsLock>(Path("Base.dat"));
        QVERIFY(other->Held());
        {
            // Bounds the two scans together by one minute, with this message, so an endless wait
            // on the lock cannot hang the run.
            const Watchdog watchdog(std::chrono::minutes(1), "the scan still waits for the lock");
            form_->Timer1Timer();
            NextDay();
        }

        // Only the start-up scan opened a box; the daily scan run by NextDay added none.
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].kind, Kind::Error);
        QCOMPARE(messages_->shown[0].text, QString::fromLocal8Bit(std::strerror(EAGAIN)));
        QVERIFY(Timer1()->isActive());
        QVERIFY(Tray()->isVisible());
        QVERIFY(Alarm()->IsEnabled());
        QVERIFY(!form_->isVisible());

        // Answering No keeps the tracker running. The menu must answer while the lock is still
        // held.
        messages_->QueueAnswer(platform::Answer::No);
        Child<QAction>("N2")->trigger();
        QCOMPARE(messages_->shown.size(), 2);
        QCOMPARE(messages_->shown[1].text, QString("Прекратить наблюдение?"));

        // Releasing the lock lets the next start-up retry succeed.
        other.reset();
        form_->Timer1Timer();
        QCOMPARE(messages_->shown.size(), 2);
        QVERIFY(!Timer1()->isActive());
        QVERIFY(form_->isVisible());
    }

    void dailyStepAtEachNewDay() {
        QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Завтрашний", Born(1980, 6, 16))}));
        form_->Timer1Timer();
        QVERIFY(form_->isVisible());
        Child<QPushButton>("RzBitBtnZapClose")->click();

        // One second before midnight the tick still falls on the same day, so the window stays
        // hidden.
        clock_->Set(QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59)));
        Alarm()->Tick();
        QVERIFY2(!form_->isVisible(), "no new day yet");

        NextDay(); // the birthday is today now
        QVERIFY(form_->isVisible());
        QVERIFY(Text()->toPlainText().contains("Сегодня день рождения у\nЗавтрашний."));

        // A new day with nothing due still shows the window, now with empty text.
        NextDay(); // nothing left to announce: the window stays, now empty
        QVERIFY(form_->isVisible());
        QCOMPARE(Text()->toPlainText(), QString());

        QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Через день", Born(1980, 6, 21))}));
        // Jumping three days at once still counts as a new day at the next tick, and from 20 June
        // the birth on 21 June is one day away.
        clock_->Set(clock_->Now().addDays(3)); // asleep across three midnights, woken on 20 June
        form_->hide();
        Alarm()->Tick();
        QVERIFY(form_->isVisible());
        QVERIFY(messages_->shown.isEmpty());
    }

    void failedDailyScanIsSilent() {
        // The start-up scan succeeds with no file and enables the alarm; only then does the FIFO
        // make the daily scan fail.
        form_->Timer1Timer();
        MakeFifoBase();

        NextDay();

        QVERIFY(messages_->shown.isEmpty());
        QVERIFY(!form_->isVisible());
        QVERIFY(Alarm()->IsEnabled());
    }

    void closeButtonHidesAndTrayStays() {
        QVERIFY(fixture::WriteBase(Path("Base.dat"), {Contact("Иванов Иван", Born(1980, 6, 15))}));
        form_->Timer1Timer();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

        QTest::mouseClick(Child<QPushButton>("RzBitBtnZapClose"), Qt::LeftButton);

        QVERIFY(!form_->isVisible());
        QVERIFY(Tray()->isVisible());
    }

    void trayIconAndMenu() {
        form_->Timer1Timer();
        QCOMPARE(Tray()->toolTip(), QString("Vellumar v4.0"));
        QVERIFY(!Tray()->icon().isNull());
        auto* menu = Child<QMenu>("RxPopupMenu1");
        QCOMPARE(Tray()->contextMenu(), menu);
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            entries << action->objectName() + (action->isSeparator() ? "|-" : "|" + action->text());
        }
        QCOMPARE(entries, QStringList({"Vellumar1|Запустить Vellumar...", "N1|-", "N2|Прекратить наблюдение..."}));
        // Without a default action, activating the icon runs no entry of the menu.
        QVERIFY(menu->defaultAction() == nullptr);

        // The icon itself answers no button: only its menu acts.
        for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
            emit Tray()->activated(reason);
        }
        QVERIFY(!form_->isVisible());
        QVERIFY(messages_->shown.isEmpty());
        QVERIFY(launcher_.startedPrograms.isEmpty());
    }

    void startAddressBook_data() {
        QTest::addColumn<QString>("present"); // what lies at "<folder>/Vellumar"
        QTest::addColumn<bool>("started");
        // Only a regular file at that path is started; a missing path or a folder is not.
        QTest::newRow("program file beside the tracker") << "file" << true;
        QTest::newRow("no program file") << "" << false;
        QTest::newRow("a folder of that name") << "folder" << false;
    }

    void startAddressBook() {
        QFETCH(QString, present);
        QFETCH(bool, started);
        if (present == "file") {
            QFile program(Path("Vellumar"));
            QVERIFY(program.open(QIODevice::WriteOnly));
        } else if (present == "folder") {
            QVERIFY(QDir(dir_->path()).mkdir("Vellumar"));
        }

        Child<QAction>("Vellumar1")->trigger();

        // The launcher receives the full path inside the folder; in the other cases an information
        // box is shown instead.
        QCOMPARE(launcher_.startedPrograms, started ? QStringList{Path("Vellumar")} : QStringList());
        if (started) {
            QVERIFY(messages_->shown.isEmpty());
        } else {
            QCOMPARE(messages_->shown.size(), 1);
            QCOMPARE(messages_->shown[0].kind, Kind::Information);
            QCOMPARE(messages_->shown[0].text, QString("Файл программы Vellumar v4.0 не найден!"));
        }
    }

    void stopQuestion_data() {
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<bool>("visibleAfter");
        // Yes emits StopRequested and leaves the window as it was; No hides a shown window.
        QTest::newRow("Yes ends the tracker") << true << platform::Answer::Yes << true << true;
        QTest::newRow("No hides the shown window") << true << platform::Answer::No << false << false;
        QTest::newRow("No while hidden changes nothing") << false << platform::Answer::No << false << false;
    }

    void stopQuestion() {
        QFETCH(bool, visibleBefore);
        QFETCH(platform::Answer, answer);
        QFETCH(bool, stops);
        QFETCH(bool, visibleAfter);
        form_->Timer1Timer();
        // Forces the visibility this row starts from, whatever the scan showed.
        form_->setVisible(visibleBefore);
        QSignalSpy stop(form_.get(), &TFormShowImen::StopRequested);
        messages_->QueueAnswer(answer);

        Child<QAction>("N2")->trigger();

        QCOMPARE(messages_->shown.size(), 1);
        const auto& question = messages_->shown[0];
        QCOMPARE(question.kind, Kind::Question);
        QCOMPARE(question.text, QString("Прекратить наблюдение?"));
        QCOMPARE(question.title, QString("Natalog v2.0"));
        QCOMPARE(question.buttons, platform::QuestionButtons::YesNo);
        QCOMPARE(stop.count(), stops ? 1 : 0);
        QCOMPARE(form_->isVisible(), visibleAfter);
        QVERIFY(Tray()->isVisible());
    }
};

QTEST_MAIN(TestFormShowImen)
#include "tst_formshowimen.moc"
