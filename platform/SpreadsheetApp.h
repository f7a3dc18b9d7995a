#pragma once

#include <QString>

#include <memory>

namespace platform {

// Whether a spreadsheet application is there to show a report, asked before anything is started.
class SpreadsheetAppCheck {
public:
    virtual ~SpreadsheetAppCheck() = default;
    // True when an application is registered for the given ProgID. On Linux there is no ProgID
    // registry: every ProgID is answered by whether some application opens .xlsx files.
    virtual bool progIDExists(const QString& progId) = 0;
};

// Asks `xdgMimeProgram` (looked up in PATH unless it is a path) for the default application of the
// .xlsx MIME type. A missing program, a failure or an empty answer all mean "not registered".
std::unique_ptr<SpreadsheetAppCheck> createSpreadsheetAppCheck(const QString& xdgMimeProgram = "xdg-mime");

} // namespace platform
