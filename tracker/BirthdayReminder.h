#pragma once

#include "DataFolder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace platform {
class Clock;
class Launcher;
class MessageService;
} // namespace platform

namespace tracker {

class MidnightTimer;

// What the tracker's window works with; tests hand in fakes and temporary folders.
struct TrackerServices {
    contacts::Folders folders; // "Base.dat" in the data folder, "Vellumar" in the program folder
    const platform::Clock* clock = nullptr;
    platform::Launcher* launcher = nullptr;
    // Makes the message service whose boxes belong to the window being built.
    std::function<std::unique_ptr<platform::MessageService>(QWidget* owner)> createMessages;
    // Whether a tray shows the icon; unset: QSystemTrayIcon::isSystemTrayAvailable().
    std::function<bool()> trayAvailable;
};

// The reminder window and the whole of the tracker's background work: the start-up delay, the
// midnight timer, the tray icon and its menu. Created hidden; shown only when a scan leaves text to read.
class BirthdayReminder : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 10000;

    explicit BirthdayReminder(TrackerServices services, QWidget* parent = nullptr);
    ~BirthdayReminder() override;

    // The first scan, once the start delay has passed: puts the icon in the tray and starts watching
    // for midnight.
    void startWatching();
    // The scan at the beginning of each new day.
    void onNewDay();
    void closeReminder();
    // "Запустить Vellumar..." in the tray menu.
    void startAddressBook();
    // "Прекратить наблюдение..." in the tray menu.
    void askToStop();
    // The tracker was started again while this copy runs.
    void bringBack();

signals:
    // The user confirmed "Прекратить наблюдение?": the program is to end.
    void stopRequested();

private:
    void armStartDelay();
    void buildPanels();
    void buildTray();
    bool runScan();
    void showReminder();

    TrackerServices services_;
    std::unique_ptr<platform::MessageService> messages_;
    QPlainTextEdit* reminderText_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer* startDelay_ = nullptr;
    MidnightTimer* midnightTimer_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
};

} // namespace tracker
