#include "TFormGl.h"

#include "Autostart.h"
#include "Clock.h"
#include "DecoderSetup.h"
#include "Launcher.h"
#include "MagickPhotoImporter.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "Reports.h"
#include "RunningCopy.h"
#include "RussianLocale.h"
#include "SpreadsheetApp.h"
#include "TFormAbaut.h"
#include "TFormNew.h"
#include "TFormSetting.h"
#include "TextRules.h"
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
std::unique_ptr<picture::PhotoImporter> CreateLockedDownImporter(platform::MessageService& messages) {
    try {
        photoimport::InitializePhotoDecoder();
        return photoimport::CreatePhotoImporter();
    } catch (const std::exception& error) {
        messages.Error(QString::fromLocal8Bit(error.what()));
        return nullptr;
    }
}

Services CreateServices(const QString& title) {
    Services services;
    services.messages = platform::CreateMessageService(title);
    services.clock = platform::CreateSystemClock();
    services.launcher = platform::CreateDesktopLauncher();
    services.autostart = platform::CreateXdgAutostart();
    services.spreadsheetApp = platform::CreateSpreadsheetAppCheck();
    services.photoImporter = CreateLockedDownImporter(*services.messages);
    return services;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Russian texts of Qt's own buttons and dialogs; without the translations the program still runs.
    platform::InstallRussianLocale(application);
    platform::UseWindowFont();

    const std::string programFile = contacts::ProgramFilePath();
    const QString title = QString::fromStdString(contacts::ApplicationTitle(programFile));
    // Only the name: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(title);
    const std::string folder = contacts::ProgramFolder();
    mainwindow::RunningCopy runningCopy(folder);
    if (runningCopy.HandOverToRunningCopy()) {
        return 0;
    }
    const Services services = CreateServices(title);

    // The four windows, once each; the main window's creation runs the first-start steps. The other
    // three are made on first use: the main window shows in less than half the time without them.
    mainwindow::TFormGl formGl(folder, *services.messages, *services.clock);
    std::unique_ptr<editor::TFormNew> formNew;
    std::unique_ptr<settings::TFormSetting> formSetting;
    std::unique_ptr<settings::TFormAbaut> formAbaut;
    formGl.SetEditorFactory([&] {
        formNew = std::make_unique<editor::TFormNew>(folder, *services.messages, *services.launcher,
                                                     services.photoImporter.get(), &formGl);
        formNew->SetHost(&formGl);
        return formNew.get();
    });

    reports::XlsxReportWriter reportWriter(*services.launcher);
    auto print = [&] {
        const reports::ReportContext context{folder,          services.messages.get(), formGl.ProgressBar(),
                                             services.clock.get(), formGl.HasSelection(), formGl.SelectedSlot()};
        reports::runReportCommand(context, reportWriter, *services.spreadsheetApp);
    };
    auto showSettings = [&] {
        if (!formSetting) {
            formSetting = std::make_unique<settings::TFormSetting>(folder, *services.messages, *services.autostart, &formGl);
        }
        if (formSetting->ReadSetting()) {
            formSetting->exec();
        }
    };
    auto showAbout = [&] {
        if (!formAbaut) {
            formAbaut = std::make_unique<settings::TFormAbaut>(*services.launcher, &formGl);
        }
        formAbaut->exec();
    };
    formGl.SetCommandHandlers(print, showSettings, showAbout);

    QObject::connect(&runningCopy, &mainwindow::RunningCopy::FrontRequested, &formGl,
                     [&formGl] { mainwindow::BringToFront(formGl); });
    runningCopy.ListenForLaterStarts();
    formGl.show();
    return QApplication::exec();
}
