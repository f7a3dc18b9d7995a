#pragma once

#include "Launcher.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

// Records the addresses and programs handed to the desktop instead of starting anything.
class FakeLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return succeed;
    }
    bool startProgram(const QString& programPath) override {
        startedPrograms.append(programPath);
        return succeed;
    }
    QList<QUrl> openedUrls;
    QList<QString> startedPrograms;
    bool succeed = true;
};

} // namespace platform
