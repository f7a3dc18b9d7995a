#pragma once

#include "DesktopEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A program and its arguments, to be started without a shell.
struct LaunchCommand {
    QString program;
    QStringList arguments;
};

// The words of an Exec value (string escapes already resolved) by the Desktop Entry quoting rules: words part
// at unquoted blanks; inside double quotes \" \` \$ \\ stand for the character. Field codes are left in the
// words. Empty when a quote is not closed.
std::optional<QStringList> splitExec(const QString& exec);

// The command that opens one local file with the entry: %f/%F become the path, %u/%U its file:// URL,
// %i the --icon option, %c the name, %k the entry's file, %% a '%'; the codes the rules deprecate are dropped.
// An Exec without any file code gets the path as its last argument, so the file is never silently left out.
// `beforeFile` goes right before the argument that carries the file (and before a Flatpak "@@u"/"@@"
// marker in front of it). Empty when Exec is missing, badly quoted or holds a code the rules do not know.
std::optional<LaunchCommand> commandForFile(const DesktopEntry& entry, const QString& filePath,
                                            const QStringList& beforeFile = {});

// The program file a command's first word names: an absolute path that is an executable file, or a bare
// name found in PATH. Empty otherwise (a relative path with a '/' is not looked up).
QString findProgram(const QString& program);

} // namespace platform
