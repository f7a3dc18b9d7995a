#pragma once

#include <XdgFolders.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace fixture {

// A private set of XDG folders: Desktop Entries, mimeapps.list files and programs that record how they were
// started. Files are named relative to the sandbox: "config/mimeapps.list", "data/applications/a.desktop",
// "share1/applications/..." and "share2/applications/..."; "@BIN@" in their text is the programs' folder.
// exportEnvironment() points the XDG variables of this process here until the sandbox goes.
class XdgSandbox {
public:
    XdgSandbox() = default;
    XdgSandbox(const XdgSandbox&) = delete;
    XdgSandbox& operator=(const XdgSandbox&) = delete;
    ~XdgSandbox() {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            saved->wasSet ? qputenv(saved->name.constData(), saved->value) : qunsetenv(saved->name.constData());
        }
    }

    QString root() const { return root_.path(); }
    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString binFolder() const { return root_.filePath(QStringLiteral("bin")); }

    bool writeFile(const QString& relative, const QByteArray& text) {
        const QString file = path(relative);
        const QByteArray filled = QByteArray(text).replace("@BIN@", QFile::encodeName(binFolder()));
        QFile out(file);
        return QDir().mkpath(QFileInfo(file).path()) && out.open(QIODevice::WriteOnly) &&
               out.write(filled) == filled.size();
    }

    // A program in bin/ that writes each of its arguments on a line of "<program>.args" and ends.
    bool writeRecordingProgram(const QString& name) {
        const QString file = QStringLiteral("bin/") + name;
        return writeFile(file,
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n") &&
               QFile::setPermissions(path(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments a recording program was started with; empty until it has run.
    QStringList recordedArguments(const QString& name) const {
        QFile args(binFolder() + QLatin1Char('/') + name + QStringLiteral(".args"));
        if (!args.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
        lines.removeLast(); // after the last line's end
        return lines;
    }

    platform::XdgFolders folders(const QStringList& desktops = {}) const {
        return platform::XdgFolders{path(QStringLiteral("config")),
                                    {path(QStringLiteral("etc-xdg"))},
                                    path(QStringLiteral("data")),
                                    {path(QStringLiteral("share1")), path(QStringLiteral("share2"))},
                                    desktops};
    }

    void exportEnvironment(const QByteArray& currentDesktop = {}) {
        setVariable("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        setVariable("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("etc-xdg"))));
        setVariable("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        setVariable("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("share1")) + QLatin1Char(':') +
                                                       path(QStringLiteral("share2"))));
        setVariable("XDG_CURRENT_DESKTOP", currentDesktop);
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };

    void setVariable(const char* name, const QByteArray& value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }

    QTemporaryDir root_;
    std::vector<Saved> saved_;
};

} // namespace fixture
