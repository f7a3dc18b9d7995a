#pragma once

#include "SyncAccount.h"
#include "SyncRun.h"
#include "SyncServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class QProgressDialog;
class QThread;

namespace mainwindow {
class MainWindow;
}
namespace platform {
class Clock;
class MessageService;
class SecretStore;
} // namespace platform

namespace syncwindow {

class SyncAccountDialog;

// The window's side of the sync: the list menu's commands, a sync at start and every 15 minutes, each on a
// thread of its own. A sync the user started shows its progress and its summary; one the timer started is
// quiet, and a failure of it waits in the summary for the user to open.
class SyncController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kInterval{15};

    SyncController(mainwindow::MainWindow& window, std::string folder, SyncServices services,
                   platform::SecretStore& secrets, platform::MessageService& messages, platform::Clock& clock);
    // A sync under way is asked to stop and waited for: what it did stays done and recorded.
    ~SyncController() override;

    // The sync at start, when an account is set, and the timer for the later ones.
    void startSchedule();
    // "Синхронизировать": a sync the user sees; without an account the set-up dialog opens instead.
    void syncNow();
    void setUp();
    void showSummary();

    bool running() const { return thread_ != nullptr; }
    const QString& summaryText() const { return summaryText_; }
    QTimer& timer() { return timer_; }

signals:
    // After every sync, whether it ran or not.
    void finished();

private:
    enum class Trigger { User, Schedule };

    void start(Trigger trigger);
    void threadFinished();
    void showProgress(int done, int total);
    void note(const QString& failure);
    void reloadWhenNoDialog();
    void closeProgress();

    mainwindow::MainWindow& window_;
    std::string folder_;
    SyncServices services_;
    platform::SecretStore& secrets_;
    platform::MessageService& messages_;
    platform::Clock& clock_;
    QTimer timer_;
    QThread* thread_ = nullptr;
    Trigger trigger_ = Trigger::Schedule;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<davsync::SyncSummary> result_;
    QPointer<QProgressDialog> progress_;
    SyncAccountDialog* accountDialog_ = nullptr;
    QString summaryText_;
    bool reloadPending_ = false;
};

// The summary as the summary window shows it: when, then what was done or why it stopped.
QString describeSync(const davsync::SyncSummary& summary, const QDateTime& when);

} // namespace syncwindow
