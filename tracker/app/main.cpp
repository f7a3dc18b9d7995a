#include "BirthdayReminder.h"
#include "Clock.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "RussianLocale.h"
#include "SingleInstance.h"
#include "TextRules.h"
#include "WindowAccessibility.h"
#include "WindowFont.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // First of all, before any window system connection: a second copy ends without a trace.
    platform::SingleInstance marker("Natalog");
    if (marker.anotherRunning()) {
        return 0;
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Natalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    platform::installRussianLocale(application);
    platform::useWindowFont();
    platform::describeWindowsAsFrames();
    // The reminder is the only window and is mostly hidden: neither hiding it nor closing a message
    // box while it is hidden may end the tracker. Only the stop question does.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string programFile = contacts::programFilePath();
    const QString title = QString::fromStdString(contacts::applicationTitle(programFile));
    const auto clock = platform::createSystemClock();
    const auto launcher = platform::createDesktopLauncher();
    tracker::TrackerServices services;
    services.folder = contacts::programFolder();
    services.clock = clock.get();
    services.launcher = launcher.get();
    services.createMessages = [&title](QWidget* owner) { return platform::createMessageService(title, owner); };

    tracker::BirthdayReminder reminder(std::move(services));
    QObject::connect(&reminder, &tracker::BirthdayReminder::stopRequested, &application, &QCoreApplication::quit);
    const int result = QApplication::exec();
    marker.release();
    return result;
}
