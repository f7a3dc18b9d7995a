#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace platform {

// Hands addresses and programs to the desktop, never through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    // A "mailto:" or web address, opened by the user's default application. False when nothing took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program file with no arguments, detached. False when it could not be started.
    virtual bool startProgram(const QString& programPath) = 0;
};

std::unique_ptr<Launcher> createDesktopLauncher();

} // namespace platform
