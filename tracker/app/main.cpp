#include "BirthdayReminder.h"
#include "Clock.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "RussianLocale.h"
#include "SingleInstance.h"
#include "TextRules.h"
#include "WindowFont.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // First of all, before any window system connection: a second copy ends without a trace.
    platform::SingleInstance marker("Natalog");
    if (marker.AnotherRunning()) {
        return 0;
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Natalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    platform::InstallRussianLocale(application);
    platform::UseWindowFont();
    // The reminder is the only window and is mostly hidden: neither hiding it nor closing a message
    // box while it is hidden may end the tracker. Only the stop question does.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string programFile = contacts::ProgramFilePath();
    const QString title = QString::fromStdString(contacts::ApplicationTitle(programFile));
    const auto clock = platform::CreateSystemClock();
    const auto launcher = platform::CreateDesktopLauncher();
    tracker::TrackerServices services;
    services.folder = contacts::ProgramFolder();
    services.clock = clock.get();
    services.launcher = launcher.get();
    services.createMessages = [&title](QWidget* owner) { return platform::CreateMessageService(title, owner); };

    tracker::BirthdayReminder reminder(std::move(services));
    QObject::connect(&reminder, &tracker::BirthdayReminder::stopRequested, &application, &QCoreApplication::quit);
    const int result = QApplication::exec();
    marker.Release();
    return result;
}
