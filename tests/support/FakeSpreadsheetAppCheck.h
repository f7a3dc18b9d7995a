#pragma once

#include "SpreadsheetApp.h"

#include <QList>
#include <QString>

namespace platform {

// Answers every ProgID alike and records which were asked.
class FakeSpreadsheetAppCheck : public SpreadsheetAppCheck {
public:
    explicit FakeSpreadsheetAppCheck(bool exists) : exists_(exists) {}
    bool progIDExists(const QString& progId) override {
        askedProgIds.append(progId);
        return exists_;
    }
    QList<QString> askedProgIds;

private:
    bool exists_;
};

} // namespace platform
