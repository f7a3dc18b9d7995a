#pragma once

#include <QString>

#include <memory>

namespace platform {

// The MIME type of .xlsx workbooks.
QString spreadsheetMimeType();

// Whether a spreadsheet application is there to show a report, asked before anything is started.
class SpreadsheetAppCheck {
public:
    virtual ~SpreadsheetAppCheck() = default;
    // True when an application is registered for the given ProgID. On Linux there is no ProgID
    // registry: every ProgID is answered by whether some application opens .xlsx files.
    virtual bool progIDExists(const QString& progId) = 0;
};

// Answers from the desktop's own files (findApplication over the XDG folders of the environment at the
// time of each question), so a machine without a mimeapps.list default or a mimeinfo.cache still counts.
std::unique_ptr<SpreadsheetAppCheck> createSpreadsheetAppCheck();

} // namespace platform
