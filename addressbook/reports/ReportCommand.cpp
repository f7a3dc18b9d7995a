#include "Reports.h"

#include <MessageService.h>
#include <ProgramIdentity.h>
#include <SpreadsheetApp.h>

#include <exception>

namespace reports {
namespace {

// Three lines parted by a lone carriage return, as the question has always been shown.
const QString kQuestion = QStringLiteral("Создать отчёт по всей базе? \r"
                                         "ДА - по всей базе;\r"
                                         "НЕТ - только для выбранной записи.");

void runChosenReport(const ReportContext& context, ReportWriter& writer, platform::Answer answer) {
    if (answer == platform::Answer::Yes) {
        writeAllContactsReport(context, writer);
    } else if (answer == platform::Answer::No) {
        writeSelectedContactReport(context, writer);
    }
}

} // namespace

void runReportCommand(const ReportContext& context, ReportWriter& writer, platform::SpreadsheetAppCheck& appCheck) {
    if (!appCheck.progIDExists(QStringLiteral("Excel.Application"))) {
        context.messages->information(QStringLiteral("Возможно у Вас не установлен MSExcel!"));
        return;
    }
    if (!context.hasSelection) {
        return;
    }
    const platform::Answer answer =
        context.messages->question(kQuestion, QStringLiteral("Vellumar v" VELLUMAR_VERSION),
                                   platform::QuestionButtons::YesNoCancel, platform::Answer::Yes);
    // Errors cannot pass through Qt's event loop, so the application's error box is shown right here.
    try {
        runChosenReport(context, writer, answer);
    } catch (const std::exception& error) {
        context.messages->error(QString::fromUtf8(error.what()));
    }
}

} // namespace reports
