#include "SpreadsheetApp.h"

#include <QProcess>

namespace platform {
namespace {

const QString kXlsxMimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
// xdg-mime is a small script; anything slower than this is treated as broken rather than waited for.
constexpr int kAnswerTimeoutMs = 5000;

class XdgSpreadsheetAppCheck : public SpreadsheetAppCheck {
public:
    explicit XdgSpreadsheetAppCheck(QString program) : program_(std::move(program)) {}

    bool progIDExists(const QString& /*progId*/) override {
        QProcess process;
        // An argument list, never a shell: nothing of the query can be read as a command.
        process.start(program_, {QStringLiteral("query"), QStringLiteral("default"), kXlsxMimeType});
        if (!process.waitForStarted(kAnswerTimeoutMs)) {
            return false;
        }
        if (!process.waitForFinished(kAnswerTimeoutMs)) {
            process.kill();
            process.waitForFinished(kAnswerTimeoutMs);
            return false;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return false;
        }
        return !QString::fromUtf8(process.readAllStandardOutput()).trimmed().isEmpty();
    }

private:
    QString program_;
};

} // namespace

std::unique_ptr<SpreadsheetAppCheck> createSpreadsheetAppCheck(const QString& xdgMimeProgram) {
    return std::make_unique<XdgSpreadsheetAppCheck>(xdgMimeProgram);
}

} // namespace platform
