#pragma once

#include <QStringList>

#include <string>

namespace app {

// Whether the program was started for a command of its command line (import, export, help, version)
// rather than for its window. Asked before any window system is touched: the commands run without one.
bool isCommandLineRun(int argc, char* argv[]);

// Runs the command on the book in `folder`; the summary and every error go to standard error, help and
// version to standard output. Returns the exit status: 0 only when everything asked for was done.
int runCommandLine(const QStringList& arguments, const std::string& folder);

} // namespace app
