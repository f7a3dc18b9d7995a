#include "TFormGl.h"

#include "Clock.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "RussianLocale.h"
#include "TFormNew.h"
#include "TextRules.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Russian texts of Qt's own buttons and dialogs; without the translations the program still runs.
    platform::InstallRussianLocale(application);

    const std::string programFile = contacts::ProgramFilePath();
    const QString title = QString::fromStdString(contacts::ApplicationTitle(programFile));
    // Only the name: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(title);
    const std::string folder = contacts::ProgramFolder();

    const std::unique_ptr<platform::MessageService> messages = platform::CreateMessageService(title);
    const std::unique_ptr<platform::Clock> clock = platform::CreateSystemClock();
    const std::unique_ptr<platform::Launcher> launcher = platform::CreateDesktopLauncher();

    mainwindow::TFormGl formGl(folder, *messages, *clock);
    editor::TFormNew formNew(folder, *messages, *launcher, nullptr, &formGl);
    formNew.SetHost(&formGl);
    formGl.SetEditor(&formNew);

    formGl.show();
    return QApplication::exec();
}
