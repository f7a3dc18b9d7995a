#pragma once

#include "Automation.h"
#include "ReportContext.h"

namespace platform {
class SpreadsheetAppCheck;
}

namespace reports {

// The click on "Отчёты": checks for a spreadsheet application and a selection, asks which report and
// runs it. Errors that the reports let through are shown in the error box here.
void rzBitBtnPrintClick(const ReportContext& context, SpreadsheetFactory& factory,
                        platform::SpreadsheetAppCheck& appCheck);

// Every contact of "Base.dat" that is not deleted, in slot order.
void reportAll(const ReportContext& context, SpreadsheetFactory& factory);

// The contact in slot `context.selectedSlot`.
void reportSelected(const ReportContext& context, SpreadsheetFactory& factory);

} // namespace reports
