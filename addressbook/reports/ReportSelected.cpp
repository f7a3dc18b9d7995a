/*
 * Writes the report of the single selected record through the automation objects. It writes the
 * header, then the record read from its slot as one block, then the page setup and frame, and
 * finally makes the spreadsheet application visible.
 */
#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <ContactFile.h>
#include <ProgramFolder.h>

#include <optional>

namespace reports {
namespace {

// The block starts at kFirstBlockRow with text format on its first phone and address cells. It
// sets the bar to 100 once its values are in, and draws no frame of its own because the caller
// frames it after the page setup.
std::int32_t writeSelectedBlock(const ReportContext& context, Automation& sheet, const contacts::TZapis& zapis) {
    BlockOptions options;
    options.textFormatFirstPhoneAndAddress = true;
    options.afterValues = [&context] { setProgress(context.progressBar, 100); };
    options.drawFrame = false;
    return writeZapisBlock(sheet, zapis, kFirstBlockRow, options);
}

} // namespace

void reportSelected(const ReportContext& context, SpreadsheetFactory& factory) {
    const std::int32_t slot = context.selectedSlot;
    const ReportSheet report = writeReportHeader(factory, QStringLiteral("по выбранной записи."));
    runDataPhase(context.programFolder, *report.excel, context.progressBar, [&](contacts::ContactFile& file) {
        file.seek(slot);
        const contacts::TZapis zapis = file.read();
        showProgress(context.progressBar);
        const std::int32_t lastRow = writeSelectedBlock(context, *report.sheet, zapis);
        applyPageSetup(*report.sheet, 1);
        drawFrame(*report.sheet, lastRow);
        report.excel->set(QStringLiteral("Visible"), Bool(true));
        hideProgress(context.progressBar);
    });
}

} // namespace reports
