#pragma once

#include "ReportContext.h"
#include "ReportWriter.h"

namespace platform {
class SpreadsheetAppCheck;
}

namespace reports {

// The click on "Отчёты": checks for a spreadsheet application and a selection, asks which report and
// runs it. Errors that the reports let through are shown in the error box here.
void runReportCommand(const ReportContext& context, ReportWriter& writer, platform::SpreadsheetAppCheck& appCheck);

// Every contact of "Base.dat" that is not deleted, in slot order.
void writeAllContactsReport(const ReportContext& context, ReportWriter& writer);

// The contact in slot `context.selectedSlot`.
void writeSelectedContactReport(const ReportContext& context, ReportWriter& writer);

} // namespace reports
