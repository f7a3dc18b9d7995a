#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;

namespace platform {
class Clock;
class Launcher;
class MessageService;
} // namespace platform

namespace tracker {

class DailyAlarm;

// What the tracker's window works with; tests hand in fakes and a temporary program folder.
struct TrackerServices {
    std::string folder; // the program folder, where "Base.dat" and "Vellumar" lie
    const platform::Clock* clock = nullptr;
    platform::Launcher* launcher = nullptr;
    // Makes the message service whose boxes belong to the window being built.
    std::function<std::unique_ptr<platform::MessageService>(QWidget* owner)> createMessages;
};

// The reminder window and the whole of the tracker's background work: the start-up timer, the daily
// alarm, the tray icon and its menu. Created hidden; shown only when a scan leaves text to read.
class TFormShowImen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 10000;

    explicit TFormShowImen(TrackerServices services, QWidget* parent = nullptr);
    ~TFormShowImen() override;

    // Handlers, named after the control and the event they serve.
    void Timer1Timer();
    void RxClock1Alarm();
    void RzBitBtnZapCloseClick();
    void Vellumar1Click();
    void N2Click();

signals:
    // The user confirmed "Прекратить наблюдение?": the program is to end.
    void StopRequested();

private:
    void FormCreate();
    void BuildPanels();
    void BuildTray();
    void CentreOnScreen();
    bool RunScan();
    void ShowReminder();

    TrackerServices services_;
    std::unique_ptr<platform::MessageService> messages_;
    QTextEdit* RzRichEdit1 = nullptr;
    QPushButton* RzBitBtnZapClose = nullptr;
    QTimer* Timer1 = nullptr;
    DailyAlarm* RxClock1 = nullptr;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
    QMenu* RxPopupMenu1 = nullptr;
};

} // namespace tracker
