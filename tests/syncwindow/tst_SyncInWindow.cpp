/*
 * Drives SyncController inside a real main window built by WindowFixture, with the sync engine and
 * the password store faked and message boxes and the clock taken from the fixture. Each test
 * starts from two loaded contacts, a fresh fake and an empty store, and reaches the controller
 * mostly through the list's context menu, as a user would. The checks cover the menu entries and
 * the set-up dialog shown when no account exists. They also cover the list reload and kept
 * selection after a sync that changed the book, error boxes only for syncs the user started, the
 * quarter-hour schedule, and a non-modal progress dialog whose cancel reaches the running sync.
 */
#include "BookFixture.h"
#include "ContactStore.h"
#include "FakeSecretStore.h"
#include "FakeSyncServices.h"
#include "SyncAccountDialog.h"
#include "SyncAccountFile.h"
#include "SyncController.h"
#include "WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(platform::FakeMessageService::Kind)

namespace {

// The account saveAccount writes; its book is the one the fake engine must receive.
const davsync::SyncAccount kAccount{
    QUrl("https://dav.example.org"), "anna", QUrl("https://dav.example.org/anna/contacts/"), {}};

} // namespace

// The sync as the main window runs it: the list menu's commands, the sync at start and on the timer, on a thread
// of its own, the list read again after the book changed, failures shown only for a sync the user started.
class TestSyncInWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        // Two contacts in slots 0 and 1; the caption checks later compare against these names in
        // sorted order.
        fixture_->start({fixture::live(QStringLiteral("Борисов"), 0), fixture::live(QStringLiteral("Яковлев"), 1)});
        // Waits until the first load of the book is done, so later caption checks do not race it.
        QTRY_VERIFY(!fixture_->window->loadPending());
        fake_ = std::make_unique<FakeSyncServicesState>();
        // Assigning a fresh store clears passwords and the failing flag left by an earlier test.
        // saveAccount writes into secrets_ after the controller is built and the sync still finds
        // the password, so the controller must keep seeing this very object.
        secrets_ = platform::FakeSecretStore();
        // Built last because it needs the window, the fake and the store.
        controller_ = std::make_unique<syncwindow::SyncController>(*fixture_->window, folder(),
                                                                   fake_->services(QThread::currentThread()), secrets_,
                                                                   fixture_->messages, fixture_->clock);
    }

    void cleanup() {
        // The controller is destroyed before the window it was built on.
        controller_.reset();
        fixture_.reset();
    }

    void menuOffersTheSyncCommands() {
        QMenu* menu = openListMenu();
        for (const char* name : {"syncNow", "syncSetup", "syncSummary"}) {
            QVERIFY(menu->findChild<QAction*>(QString::fromLatin1(name))->isVisible());
        }
        QCOMPARE(menu->findChild<QAction*>(QStringLiteral("syncNow"))->text(), QStringLiteral("Синхронизировать"));
        // Before any sync there is no summary to show, so its entry is disabled.
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("syncSummary"))->isEnabled());
        menu->hide();
    }

    // Without an account the sync command opens the set-up dialog instead, runs nothing and shows
    // no box.
    void withoutAccountSyncOpensTheSetUp() {
        trigger("syncNow");
        auto* dialog = fixture_->window->findChild<syncwindow::SyncAccountDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(fake_->syncedAccounts.isEmpty());
        QVERIFY(fixture_->messages.shown.isEmpty());
    }

    // The fake changes the book from the sync's thread through the store, as the engine does; the list shows
    // the new contact afterwards and the contact selected before stays selected.
    void syncChangingTheBookReloadsTheList() {
        saveAccount();
        fixture_->selectCaption(QStringLiteral("Яковлев"));
        const std::string book = folder();
        // The path is captured by value because the lambda runs on the sync's own thread, like the
        // engine. It writes through the store, so the window learns of the change only through the
        // controller.
        fake_->duringSync = [book](const davsync::SyncHooks& hooks) {
            store::addContact(book, fixture::live(QStringLiteral("Андреев"), 0), std::nullopt, [](std::int32_t) {});
            hooks.progress(1, 1);
        };
        // The summary reports one contact added here, matching the one the hook wrote.
        fake_->summary.addedHere = 1;
        QSignalSpy finished(controller_.get(), &syncwindow::SyncController::finished);
        trigger("syncNow");
        // The sync may already have ended when trigger returns, so either it is still running or
        // finished has fired once.
        QVERIFY(controller_->running() || finished.count() == 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(fake_->syncedPasswords, QStringList{"secret"});
        QCOMPARE(fake_->syncedAccounts[0].addressBook, kAccount.addressBook);
        // Exactly one sync, and it did not run on the main thread.
        QCOMPARE(fake_->syncThreadWasMain, QList<bool>{false});
        // The new contact sorts first, and the selection stays on the contact picked before the
        // sync.
        QCOMPARE(fixture_->captions(), (QStringList{"Андреев", "Борисов", "Яковлев"}));
        QCOMPARE(fixture_->selectedCaption(), QStringLiteral("Яковлев"));
        // A sync the user started opens its summary at once, and afterwards the summary entry is
        // enabled.
        QVERIFY(summaryShown().startsWith(QStringLiteral("Синхронизация ")));
        QVERIFY(openListMenu()->findChild<QAction*>(QStringLiteral("syncSummary"))->isEnabled());
    }

    void syncLeavingTheBookKeepsTheList() {
        saveAccount();
        QSignalSpy finished(controller_.get(), &syncwindow::SyncController::finished);
        // Only the far side changes and nothing is written here, so the list keeps the same two
        // names.
        fake_->summary.addedThere = 3;
        trigger("syncNow");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(fixture_->captions(), (QStringList{"Борисов", "Яковлев"}));
    }

    // A failure pops up only for a sync the user asked for; either way it waits in the summary.
    void failuresShowOnlyForTheUsersSync_data() {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("passwordKept");
        QTest::addColumn<QString>("failure");
        QTest::newRow("user, server down") << true << true << "Сервер не отвечает";
        QTest::newRow("timer, server down") << false << true << "Сервер не отвечает";
        // Without a stored password the engine never runs; the failure comes from the controller
        // with the store's message instead.
        QTest::newRow("user, no password") << true << false << "не найден в хранилище паролей";
        QTest::newRow("timer, no password") << false << false << "не найден в хранилище паролей";
    }

    void failuresShowOnlyForTheUsersSync() {
        QFETCH(bool, byUser);
        QFETCH(bool, passwordKept);
        QFETCH(QString, failure);
        saveAccount();
        if (!passwordKept) {
            // Leaves the account file in place but takes the password away.
            secrets_.passwords.clear();
        }
        // Set in every row; in the rows without a password the engine never runs, so this text
        // cannot show up there.
        fake_->summary.failure = QStringLiteral("Сервер не отвечает");
        QSignalSpy finished(controller_.get(), &syncwindow::SyncController::finished);
        if (byUser) {
            trigger("syncNow");
        } else {
            // startSchedule runs a sync at start, which stands here for a sync nobody asked for.
            controller_->startSchedule();
        }
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(fake_->syncedAccounts.size(), passwordKept ? 1 : 0);
        // One error box for a sync the user started, none for a scheduled one.
        QCOMPARE(fixture_->messages.shown.size(), byUser ? 1 : 0);
        if (byUser) {
            QCOMPARE(fixture_->messages.shown[0].kind, platform::FakeMessageService::Kind::Error);
            QVERIFY(fixture_->messages.shown[0].text.contains(failure));
        }
        // Both kinds keep the failure in the summary text, and neither opens the summary window.
        QVERIFY(controller_->summaryText().contains(failure));
        QVERIFY(!fixture_->window->findChild<QPlainTextEdit*>(QStringLiteral("summaryText")));
    }

    void scheduleSyncsAtStartAndEveryQuarterHour() {
        QCOMPARE(controller_->timer().isActive(), false);
        controller_->startSchedule();
        // 15 × 60 × 1000 = 900000 ms, a quarter of an hour.
        QCOMPARE(controller_->timer().interval(), 15 * 60 * 1000);
        QVERIFY(controller_->timer().isActive());
        // Without an account neither the start nor the timer asks anything of anyone.
        QSignalSpy finished(controller_.get(), &syncwindow::SyncController::finished);
        // Lets the start-up sync run, which with no account must reach neither the store nor the
        // engine.
        QCoreApplication::processEvents();
        QVERIFY(fake_->syncedAccounts.isEmpty());
        saveAccount();
        // With an account saved, a 1 ms interval makes the timer fire almost at once.
        controller_->timer().setInterval(1);
        // At least one, since the timer may fire again before it is stopped.
        QTRY_VERIFY(finished.count() >= 1);
        // Stopped before the checks so no further sync starts while they run.
        controller_->timer().stop();
        QVERIFY(!fake_->syncedAccounts.isEmpty());
        // A quiet sync opens no window; its summary waits for the menu.
        QVERIFY(!fixture_->window->findChild<QPlainTextEdit*>(QStringLiteral("summaryText")));
        QVERIFY(fixture_->messages.shown.isEmpty());
        trigger("syncSummary");
        QVERIFY(summaryShown().startsWith(QStringLiteral("Синхронизация ")));
    }

    // While a sync runs the window answers, a second one is not started, and "Отмена" asks the sync to stop.
    void runningSyncLeavesTheWindowFree() {
        saveAccount();
        // The semaphore starts at zero, so the hook holds the sync thread until the test releases
        // it after the cancel click.
        QSemaphore release;
        std::atomic<bool> cancelSeen{false};
        // Captures locals by reference. That is sound only because the test waits for finished
        // before they go out of scope.
        fake_->duringSync = [&](const davsync::SyncHooks& hooks) {
            release.acquire();
            // Read after the release, so it sees the cancel the click has already asked for.
            cancelSeen = hooks.cancelRequested();
        };
        QSignalSpy finished(controller_.get(), &syncwindow::SyncController::finished);
        trigger("syncNow");
        QVERIFY(controller_->running());
        auto* progress = fixture_->window->findChild<QProgressDialog*>(QStringLiteral("syncProgress"));
        QVERIFY(progress && progress->isVisible());
        // A non-modal progress dialog and an enabled window keep the rest of the window usable
        // during the sync.
        QVERIFY(!progress->isModal());
        QVERIFY(fixture_->window->isEnabled());
        QVERIFY(!openListMenu()->findChild<QAction*>(QStringLiteral("syncNow"))->isEnabled());
        // A direct call while a sync runs must not start a second one; the single synced account
        // below shows it did not.
        controller_->syncNow();
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        release.release();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(cancelSeen);
        QCOMPARE(fake_->syncedAccounts.size(), 1);
    }

private:
    // The window's book folder, which is also where the account file lives.
    std::string folder() const { return fixture_->folderPath().toStdString(); }

    void saveAccount() {
        syncwindow::writeSyncAccount(folder(), kAccount);
        // Stored under the key the controller looks up, so a sync finds "secret" and hands it to
        // the engine.
        secrets_.passwords.insert(syncwindow::passwordKey(kAccount), QStringLiteral("secret"));
    }

    QMenu* openListMenu() {
        // Emitting the signal stands for a right-click at (5, 5), after which the menu is found by
        // its object name.
        emit fixture_->list()->customContextMenuRequested(QPoint(5, 5));
        return fixture_->window->findChild<QMenu*>(QStringLiteral("listMenu"));
    }

    void trigger(const char* name) {
        QMenu* menu = openListMenu();
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(action && action->isEnabled());
        // Hidden before triggering, so the action runs with no popup left open.
        menu->hide();
        action->trigger();
    }

    QString summaryShown() const {
        auto* text = fixture_->window->findChild<QPlainTextEdit*>(QStringLiteral("summaryText"));
        // Empty when no summary window exists.
        return text ? text->toPlainText() : QString();
    }

    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<FakeSyncServicesState> fake_;
    platform::FakeSecretStore secrets_;
    std::unique_ptr<syncwindow::SyncController> controller_;
};

QTEST_MAIN(TestSyncInWindow)
#include "tst_SyncInWindow.moc"
