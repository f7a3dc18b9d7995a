#include "MainWindow.h"

#include "AboutDialog.h"
#include "Autostart.h"
#include "Clock.h"
#include "CommandLine.h"
#include "ContactEditor.h"
#include "DataFolder.h"
#include "DecoderSetup.h"
#include "ErrorText.h"
#include "FileChooser.h"
#include "Launcher.h"
#include "MagickPhotoImporter.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "ProgramIdentity.h"
#include "Reports.h"
#include "RunningCopy.h"
#include "RussianLocale.h"
#include "SecretStore.h"
#include "SettingsDialog.h"
#include "SpreadsheetApp.h"
#include "SpreadsheetOpener.h"
#include "SyncController.h"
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
    std::unique_ptr<platform::SpreadsheetOpener> spreadsheetOpener;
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
    services.spreadsheetOpener = platform::createSpreadsheetOpener();
    services.photoImporter = createLockedDownImporter(*services.messages);
    return services;
}

// Without its data folder the window could neither show nor keep a contact: the user is told why, and the
// program ends instead of opening on a book it cannot make.
bool dataFolderReady(const std::string& folder, platform::MessageService& messages) {
    try {
        contacts::createDataFolder(folder);
        return true;
    } catch (const std::exception& error) {
        messages.error(platform::errorText(error));
        return false;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Import, export, help and version run without a window, so scripts can call them with no display.
    if (app::isCommandLineRun(argc, argv)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vellumar"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
        platform::installRussianLocale(application);
        return app::runCommandLine(QCoreApplication::arguments(), contacts::findFolders().data);
    }
    QApplication application(argc, argv);
    // Russian texts of Qt's own buttons and dialogs; without the translations the program still runs.
    platform::installRussianLocale(application);
    platform::useWindowFont();
    platform::describeWindowsAsFrames();

    const std::string programFile = contacts::programFilePath();
    const QString title = QString::fromStdString(contacts::applicationTitle(programFile));
    // Only the name: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(title);
    QApplication::setApplicationVersion(QStringLiteral(VELLUMAR_VERSION));
    // Wayland and X11 shells match the window to the installed Desktop Entry, its name and icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELLUMAR_DESKTOP_ID));
    const contacts::Folders folders = contacts::findFolders();
    const std::string& folder = folders.data;
    mainwindow::RunningCopy runningCopy(folder);
    if (runningCopy.handOverToRunningCopy()) {
        return 0;
    }
    const Services services = createServices(title);
    if (!dataFolderReady(folder, *services.messages)) {
        return 1;
    }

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

    reports::XlsxReportWriter reportWriter(*services.spreadsheetOpener);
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
            settingsDialog = std::make_unique<settings::SettingsDialog>(folders, *services.messages,
                                                                        *services.autostart, &mainWindow);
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
    const std::unique_ptr<platform::FileChooser> fileChooser = platform::createFileChooser(&mainWindow);
    mainWindow.setExchange(fileChooser.get(), services.photoImporter.get());

    QObject::connect(&runningCopy, &mainwindow::RunningCopy::frontRequested, &mainWindow,
                     [&mainWindow] { mainwindow::bringToFront(mainWindow); });
    // The sync at start runs beside the first loading of the list; it reads the list again when it changed the book.
    const std::unique_ptr<platform::SecretStore> secrets = platform::createSecretStore();
    syncwindow::SyncController sync(mainWindow, folder, syncwindow::realSyncServices(), *secrets, *services.messages,
                                    *services.clock);

    runningCopy.listenForLaterStarts();
    mainWindow.show();
    sync.startSchedule();
    return QApplication::exec();
}
