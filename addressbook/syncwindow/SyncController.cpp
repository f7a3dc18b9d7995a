/*
 * Drives syncs from the main window. The constructor hands the window its menu callbacks and ties
 * the 15-minute timer to start(). start() reads the account and password on the window's thread,
 * then runs services_.syncBook on a new QThread. The worker shares only a cancel flag and a result
 * object with the controller, both held by shared_ptr, and reports progress by queuing
 * showProgress back onto the controller's thread. When the thread ends, threadFinished builds the
 * summary text, reloads the list if the book changed and, for a user's sync, shows the summary or
 * the error.
 */
#include "SyncController.h"

#include "SummaryDialog.h"
#include "SyncAccountDialog.h"
#include "SyncAccountFile.h"

#include "Clock.h"
#include "ErrorText.h"
#include "MainWindow.h"
#include "MessageService.h"
#include "SecretStore.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <exception>
#include <optional>

namespace syncwindow {
namespace {

// How often a reload put off by an open dialog looks again.
constexpr int kReloadRetryMs = 1000;

// Counts only the fields ending in Here: for example, 0 added, 2 changed and 0 deleted gives 2,
// which is above 0 and triggers a reload.
bool bookChanged(const davsync::SyncSummary& summary) {
    return summary.addedHere + summary.changedHere + summary.deletedHere > 0;
}

// The password, or why there is none; read here on the window's thread, where the secret store answers.
std::optional<QString> accountPassword(platform::SecretStore& secrets, const davsync::SyncAccount& account,
                                       QString& failure) {
    try {
        std::optional<QString> password = secrets.readPassword(passwordKey(account));
        // A missing entry and a thrown store error both come back as nullopt, told apart only by
        // the failure text.
        if (!password) {
            failure = QStringLiteral("Пароль учётной записи %1 не найден в хранилище паролей. Введите его в "
                                     "«Настройка синхронизации…» и сохраните.")
                          .arg(account.user);
        }
        return password;
    } catch (const std::exception& error) {
        failure = platform::errorText(error);
        return std::nullopt;
    }
}

} // namespace

// Failure text takes precedence over cancelled: a sync that failed after a stop request reads as
// not finished. The counts from summary.text() follow in both cases.
QString describeSync(const davsync::SyncSummary& summary, const QDateTime& when) {
    QString text = QStringLiteral("Синхронизация %1\n").arg(when.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    if (!summary.failure.isEmpty()) {
        text += QStringLiteral("Не выполнена до конца: %1\n").arg(summary.failure);
    } else if (summary.cancelled) {
        text += QStringLiteral("Остановлена по вашей просьбе; сделанное сохранено.\n");
    }
    return text + summary.text();
}

SyncController::SyncController(mainwindow::MainWindow& window, std::string folder, SyncServices services,
                               platform::SecretStore& secrets, platform::MessageService& messages,
                               platform::Clock& clock)
    : window_(window), folder_(std::move(folder)), services_(std::move(services)), secrets_(secrets),
      messages_(messages), clock_(clock) {
    timer_.setObjectName(QStringLiteral("syncTimer"));
    timer_.setInterval(kInterval);
    // A tick only calls start(), which returns at once while a sync runs, so a tick during a long
    // sync is dropped, not queued.
    connect(&timer_, &QTimer::timeout, this, [this] { start(Trigger::Schedule); });
    window_.setSyncCommands({[this] { syncNow(); }, [this] { setUp(); }, [this] { showSummary(); },
                             [this] { return running(); }, [this] { return !summaryText_.isEmpty(); }});
}

// Setting the flag lets the engine's cancelRequested hook see it, and wait() blocks until the
// worker returns; destroying a QThread that is still running is not allowed.
SyncController::~SyncController() {
    if (thread_ != nullptr) {
        cancel_->store(true);
        thread_->wait();
        delete thread_;
    }
}

// The first sync waits for the event loop: the window paints first, and a locked keyring asking for its
// password does not hold the window's first showing.
void SyncController::startSchedule() {
    timer_.start();
    QTimer::singleShot(0, this, [this] { start(Trigger::Schedule); });
}

void SyncController::syncNow() {
    start(Trigger::User);
}

// This return keeps one sync at a time: a tick, a menu click or an accepted set-up during a sync
// does nothing and emits nothing.
void SyncController::start(Trigger trigger) {
    if (running()) {
        return;
    }
    // The account is read from the file every time, so an account just saved by the set-up dialog
    // is used without telling the controller.
    const davsync::SyncAccount account = readSyncAccount(folder_);
    // Without an account, only a user's sync opens set-up; a scheduled one returns silently.
    if (!account.isSet()) {
        if (trigger == Trigger::User) {
            setUp();
        }
        return;
    }
    QString failure;
    const std::optional<QString> password = accountPassword(secrets_, account, failure);
    // No thread is made: the failure goes into the summary text, a message box appears only for a
    // user's sync, and finished is still emitted.
    if (!password) {
        note(failure);
        if (trigger == Trigger::User) {
            messages_.error(failure);
        }
        emit finished();
        return;
    }
    trigger_ = trigger;
    // A fresh flag and result for each sync; the worker lambda and the cancel connection hold
    // their own references to them.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    result_ = std::make_shared<davsync::SyncSummary>();
    davsync::SyncHooks hooks;
    // This runs on the worker thread and only queues showProgress onto the controller's thread,
    // where the dialog may be touched.
    hooks.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
    // Captures the flag, not this, so the worker reads it without touching the controller.
    hooks.cancelRequested = [cancel = cancel_] { return cancel->load(); };
    // The client and the engine are made and used on this thread alone.
    thread_ = QThread::create([services = services_, folder = folder_, account, password = *password, hooks,
                               result = result_] { *result = services.syncBook(folder, account, password, hooks); });
    connect(thread_, &QThread::finished, this, &SyncController::threadFinished);
    // Only a user's sync gets a progress dialog. Its 0..0 range shows a busy indicator until the
    // first progress call sets a maximum.
    if (trigger == Trigger::User) {
        progress_ =
            new QProgressDialog(QStringLiteral("Синхронизация с сервером…"), QStringLiteral("Отмена"), 0, 0, &window_);
        progress_->setObjectName(QStringLiteral("syncProgress"));
        progress_->setWindowModality(Qt::NonModal);
        // With auto reset and auto close off, reaching the maximum does not close the dialog;
        // closeProgress closes it when the thread ends.
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        // Cancel only sets the flag; the dialog stays open until the worker notices the flag and
        // returns.
        connect(progress_, &QProgressDialog::canceled, this, [cancel = cancel_] { cancel->store(true); });
        progress_->show();
    }
    thread_->start();
}

void SyncController::showProgress(int done, int total) {
    // progress_ is a QPointer: it is null for a scheduled sync or once the dialog is destroyed, so
    // late queued calls do nothing.
    if (progress_ != nullptr) {
        progress_->setMaximum(total);
        progress_->setValue(done);
    }
}

void SyncController::threadFinished() {
    // Runs on the controller's thread through QThread::finished. Clearing thread_ is what makes
    // running() false again.
    thread_->wait();
    thread_->deleteLater();
    thread_ = nullptr;
    closeProgress();
    const davsync::SyncSummary& summary = *result_;
    summaryText_ = describeSync(summary, clock_.now());
    // The list is read again only when local cards changed; otherwise it is left as it is.
    if (bookChanged(summary)) {
        reloadWhenNoDialog();
    }
    if (trigger_ == Trigger::User) {
        // A failed user sync gets an error box instead of the summary window; summaryText_ still
        // holds the failure.
        if (summary.failure.isEmpty()) {
            showSummary();
        } else {
            messages_.error(QStringLiteral("Синхронизация не выполнена до конца: ") + summary.failure);
        }
    }
    emit finished();
}

void SyncController::closeProgress() {
    if (progress_ != nullptr) {
        // close hides the dialog at once, and deleteLater frees it later in the event loop.
        // progress_ then turns null, so showProgress stops using it.
        progress_->close();
        progress_->deleteLater();
    }
}

// A sync that could not start is noted where the user finds it, the summary; nothing pops up for it.
void SyncController::note(const QString& failure) {
    summaryText_ = QStringLiteral("Синхронизация %1\nНе выполнена: %2\n")
                       .arg(clock_.now().toString(QStringLiteral("dd.MM.yyyy hh:mm")), failure);
}

// The list is not read again under an open editor: its row would then stand for another contact when it saves.
void SyncController::reloadWhenNoDialog() {
    // Retries once a second while any modal dialog is open. reloadPending_ lets repeated calls
    // share one pending retry instead of stacking timers.
    if (QApplication::activeModalWidget() != nullptr) {
        if (!reloadPending_) {
            reloadPending_ = true;
            QTimer::singleShot(kReloadRetryMs, this, [this] {
                reloadPending_ = false;
                reloadWhenNoDialog();
            });
        }
        return;
    }
    window_.reloadList();
}

void SyncController::setUp() {
    // The dialog is made once and kept, parented to the window. Later calls only refill its fields
    // from the saved account and open it again.
    if (accountDialog_ == nullptr) {
        accountDialog_ = new SyncAccountDialog(folder_, services_, secrets_, messages_, &window_);
        // A new account is synced at once, as a sync the user asked for.
        connect(accountDialog_, &QDialog::accepted, this, [this] { start(Trigger::User); });
    }
    accountDialog_->loadAccount();
    // open() returns at once; the sync starts from the accepted signal.
    accountDialog_->open();
}

void SyncController::showSummary() {
    // Nothing opens before a sync or a failed start has produced text; each call makes a new
    // dialog parented to the window.
    if (!summaryText_.isEmpty()) {
        auto* dialog = new mainwindow::SummaryDialog(QStringLiteral("syncSummary"),
                                                     QStringLiteral("Итоги синхронизации"), summaryText_, &window_);
        dialog->open();
    }
}

} // namespace syncwindow
