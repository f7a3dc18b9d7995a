#pragma once

#include "SpreadsheetOpener.h"

#include <QList>
#include <QString>

namespace platform {

// Records the workbooks handed to the spreadsheet application instead of starting one.
class FakeSpreadsheetOpener : public SpreadsheetOpener {
public:
    bool openWorkbook(const QString& path) override {
        openedPaths.append(path);
        return succeed;
    }
    QList<QString> openedPaths;
    bool succeed = true;
};

} // namespace platform
