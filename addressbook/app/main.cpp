#include "MainWindow.h"

#include "AboutDialog.h"
#include "Autostart.h"
#include "Clock.h"
#include "ContactEditor.h"
#include "DecoderSetup.h"
#include "ErrorText.h"
#include "Launcher.h"
#include "MagickPhotoImporter.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "Reports.h"
#include "RunningCopy.h"
#include "RussianLocale.h"
#include "SettingsDialog.h"
#include "SpreadsheetApp.h"
#include "TextRules.h"
#include "WindowAccessibility.h"
#include "WindowFont.h"
#include "XlsxReportWriter.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace {

struct Services {
    std::unique_ptr<platform::MessageService> messages;
    std::unique_ptr<platform::Clock> clock;
    std::unique_ptr<platform::Launcher> launcher;
    std::unique_ptr<platform::Autostart> autostart;
    std::unique_ptr<platform::SpreadsheetAppCheck> spreadsheetApp;
    std::unique_ptr<picture::PhotoImporter> photoImporter;
};

// Without the decoder's lock-down no picture file is opened at all: the add-photo button then does nothing.
std::unique_ptr<picture::PhotoImporter> createLockedDownImporter(platform::MessageService& messages) {
    try {
        photoimport::initializePhotoDecoder();
        return photoimport::createPhotoImporter();
    } catch (const std::exception& error) {
        messages.error(platform::errorText(error));
        return nullptr;
    }
}

Services createServices(const QString& title) {
    Services services;
    services.messages = platform::createMessageService(title);
    services.clock = platform::createSystemClock();
    services.launcher = platform::createDesktopLauncher();
    services.autostart = platform::createXdgAutostart();
    services.spreadsheetApp = platform::createSpreadsheetAppCheck();
    services.photoImporter = createLockedDownImporter(*services.messages);
    return services;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Russian texts of Qt's own buttons and dialogs; without the translations the program still runs.
    platform::installRussianLocale(application);
    platform::useWindowFont();
    platform::describeWindowsAsFrames();

    const std::string programFile = contacts::programFilePath();
    const QString title = QString::fromStdString(contacts::applicationTitle(programFile));
    // Only the name: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(title);
    const std::string folder = contacts::programFolder();
    mainwindow::RunningCopy runningCopy(folder);
    if (runningCopy.handOverToRunningCopy()) {
        return 0;
    }
    const Services services = createServices(title);

    // The four windows, once each; the main window's creation runs the first-start steps. The other
    // three are made on first use: the main window shows in less than half the time without them.
    mainwindow::MainWindow mainWindow(folder, *services.messages, *services.clock);
    std::unique_ptr<editor::ContactEditor> contactEditor;
    std::unique_ptr<settings::SettingsDialog> settingsDialog;
    std::unique_ptr<settings::AboutDialog> aboutDialog;
    mainWindow.setEditorFactory([&] {
        contactEditor = std::make_unique<editor::ContactEditor>(folder, *services.messages, *services.launcher,
                                                                services.photoImporter.get(), &mainWindow);
        contactEditor->setHost(&mainWindow);
        return contactEditor.get();
    });

    reports::XlsxReportWriter reportWriter(*services.launcher);
    auto print = [&] {
        const reports::ReportContext context{folder,
                                             services.messages.get(),
                                             mainWindow.progressBar(),
                                             services.clock.get(),
                                             mainWindow.hasSelection(),
                                             mainWindow.selectedSlot()};
        reports::runReportCommand(context, reportWriter, *services.spreadsheetApp);
    };
    auto showSettings = [&] {
        if (!settingsDialog) {
            settingsDialog = std::make_unique<settings::SettingsDialog>(folder, *services.messages, *services.autostart,
                                                                        &mainWindow);
        }
        if (settingsDialog->readSetting()) {
            settingsDialog->exec();
        }
    };
    auto showAbout = [&] {
        if (!aboutDialog) {
            aboutDialog = std::make_unique<settings::AboutDialog>(*services.launcher, &mainWindow);
        }
        aboutDialog->exec();
    };
    mainWindow.setCommandHandlers(print, showSettings, showAbout);

    QObject::connect(&runningCopy, &mainwindow::RunningCopy::frontRequested, &mainWindow,
                     [&mainWindow] { mainwindow::bringToFront(mainWindow); });
    runningCopy.listenForLaterStarts();
    mainWindow.show();
    return QApplication::exec();
}
