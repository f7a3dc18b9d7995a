/*
 * Answers the ProgID question on Linux by asking whether any application opens .xlsx files; the
 * ProgID argument is ignored.
 */
#include "SpreadsheetApp.h"

#include "ApplicationLookup.h"

namespace platform {
namespace {

class XdgSpreadsheetAppCheck : public SpreadsheetAppCheck {
public:
    bool progIDExists(const QString& /*progId*/) override {
        // Reads the XDG environment again on each call, so a later change to it is seen.
        return findApplication(spreadsheetMimeType(), XdgFolders::fromEnvironment()).has_value();
    }
};

} // namespace

QString spreadsheetMimeType() {
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

std::unique_ptr<SpreadsheetAppCheck> createSpreadsheetAppCheck() {
    return std::make_unique<XdgSpreadsheetAppCheck>();
}

} // namespace platform
