#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <Clock.h>
#include <ContactFile.h>
#include <MessageService.h>
#include <ProgramFolder.h>

#include <optional>

namespace reports {
namespace {

// Records read × 100 div the slots in the file, asked afresh each time; a file that shrank to nothing
// meanwhile counts as read through rather than dividing by zero.
std::int32_t PercentRead(std::int64_t read, std::int64_t slotCount) {
    if (slotCount <= 0 || read >= slotCount) {
        return 100;
    }
    return static_cast<std::int32_t>(read * 100 / slotCount);
}

// Writes a block for every record whose Deleted byte is not exactly 1; returns the row after the last block.
std::int32_t WriteAllBlocks(const ReportContext& context, Automation& sheet, contacts::ContactFile& file) {
    std::int32_t row = kFirstBlockRow;
    std::int64_t read = 0;
    while (!file.AtEnd()) {
        const contacts::TZapis zapis = file.Read();
        ++read;
        SetProgress(context.progressBar, PercentRead(read, file.SlotCount()));
        if (zapis.Deleted == 1) {
            continue;
        }
        row = WriteZapisBlock(sheet, zapis, row) + 1;
    }
    return row;
}

void FinishReport(const ReportContext& context, Automation& excel, std::int32_t nextRow) {
    if (nextRow == kFirstBlockRow) {
        excel.Set(QStringLiteral("DisplayAlerts"), Bool(false));
        excel.Procedure(QStringLiteral("Quit"));
        context.messages->Information(QStringLiteral("База данных пуста!"));
    } else {
        excel.Set(QStringLiteral("Visible"), Bool(true));
    }
}

} // namespace

void ReportAll(const ReportContext& context, SpreadsheetFactory& factory) {
    const QDate reportDate = context.clock->Now().date();
    const ReportSheet report =
        WriteReportHeader(factory, "по записям в записной книжке на " + ShortDate(reportDate) + " года.");
    RunDataPhase(context.programFolder, *report.excel, context.progressBar, [&](contacts::ContactFile& file) {
        ShowProgress(context.progressBar);
        const std::int32_t nextRow = WriteAllBlocks(context, *report.sheet, file);
        ApplyPageSetup(*report.sheet, 100);
        FinishReport(context, *report.excel, nextRow);
        HideProgress(context.progressBar);
    });
}

} // namespace reports
