#include "BirthdayReminder.h"
#include "Clock.h"
#include "DataFolder.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "ProgramIdentity.h"
#include "RussianLocale.h"
#include "SingleInstance.h"
#include "TextRules.h"
#include "WakeUpChannel.h"
#include "WindowAccessibility.h"
#include "WindowFont.h"

#include <QApplication>

namespace {

constexpr const char* kName = "Natalog";

// The tracker from its first window to the end of its event loop. The wake-up channel goes with it,
// while the caller still holds the marker.
int runTracker(const std::string& runtimeFolder) {
    const std::string programFile = contacts::programFilePath();
    const QString title = QString::fromStdString(contacts::applicationTitle(programFile));
    const auto clock = platform::createSystemClock();
    const auto launcher = platform::createDesktopLauncher();
    tracker::TrackerServices services;
    // The tracker only reads the book: a data folder Vellumar has not made yet simply holds no birthdays.
    services.folders = contacts::findFolders();
    services.clock = clock.get();
    services.launcher = launcher.get();
    services.createMessages = [&title](QWidget* owner) { return platform::createMessageService(title, owner); };

    tracker::BirthdayReminder reminder(std::move(services));
    QObject::connect(&reminder, &tracker::BirthdayReminder::stopRequested, qApp, &QCoreApplication::quit);
    platform::WakeUpListener wakeUp(kName, runtimeFolder);
    QObject::connect(&wakeUp, &platform::WakeUpListener::wakeUpRequested, &reminder,
                     &tracker::BirthdayReminder::bringBack);
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // First of all, before any window system connection: a second copy ends without a trace. It only
    // knocks; the running copy decides whether anything is to be seen.
    const std::string runtimeFolder = platform::SingleInstance::runtimeFolder();
    platform::SingleInstance marker(kName, runtimeFolder);
    if (marker.anotherRunning()) {
        platform::wakeRunningCopy(kName, runtimeFolder);
        return 0;
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Natalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NATALOG_VERSION));
    // Wayland and X11 shells match the reminder window to the installed Desktop Entry by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(NATALOG_DESKTOP_ID));
    platform::installRussianLocale(application);
    platform::useWindowFont();
    platform::describeWindowsAsFrames();
    // The reminder is the only window and is mostly hidden: neither hiding it nor closing a message
    // box while it is hidden may end the tracker. Only the stop question does.
    QApplication::setQuitOnLastWindowClosed(false);

    // A copy running without a marker (no usable runtime folder) has no channel either.
    const int result = runTracker(marker.held() ? runtimeFolder : std::string());
    marker.release();
    return result;
}
