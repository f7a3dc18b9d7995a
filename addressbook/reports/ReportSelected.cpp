#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <ContactFile.h>
#include <ProgramFolder.h>

#include <optional>

namespace reports {
namespace {

std::int32_t WriteSelectedBlock(const ReportContext& context, Automation& sheet, const contacts::TZapis& zapis) {
    BlockOptions options;
    options.textFormatFirstPhoneAndAddress = true;
    options.afterValues = [&context] { SetProgress(context.progressBar, 100); };
    options.drawFrame = false;
    return WriteZapisBlock(sheet, zapis, kFirstBlockRow, options);
}

} // namespace

void ReportSelected(const ReportContext& context, SpreadsheetFactory& factory) {
    const std::int32_t slot = context.selectedSlot;
    const ReportSheet report = WriteReportHeader(factory, QStringLiteral("по выбранной записи."));
    RunDataPhase(context.programFolder, *report.excel, context.progressBar, [&](contacts::ContactFile& file) {
        file.Seek(slot);
        const contacts::TZapis zapis = file.Read();
        ShowProgress(context.progressBar);
        const std::int32_t lastRow = WriteSelectedBlock(context, *report.sheet, zapis);
        ApplyPageSetup(*report.sheet, 1);
        DrawFrame(*report.sheet, lastRow);
        report.excel->Set(QStringLiteral("Visible"), Bool(true));
        HideProgress(context.progressBar);
    });
}

} // namespace reports
