/*
 * The desktop Launcher sends addresses to QDesktopServices and programs to QProcess::startDetached
 * with an empty argument list, and returns Qt's success flag.
 */
#include "Launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {
namespace {

class DesktopLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool startProgram(const QString& programPath) override { return QProcess::startDetached(programPath, {}); }
};

} // namespace

std::unique_ptr<Launcher> createDesktopLauncher() {
    return std::make_unique<DesktopLauncher>();
}

} // namespace platform
