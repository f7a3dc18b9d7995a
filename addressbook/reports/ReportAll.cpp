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
std::int32_t percentRead(std::int64_t read, std::int64_t slotCount) {
    if (slotCount <= 0 || read >= slotCount) {
        return 100;
    }
    return static_cast<std::int32_t>(read * 100 / slotCount);
}

// Writes a block for every record whose Deleted byte is not exactly 1; returns the row after the last block.
std::int32_t writeAllBlocks(const ReportContext& context, Automation& sheet, contacts::ContactFile& file) {
    std::int32_t row = kFirstBlockRow;
    std::int64_t read = 0;
    while (!file.atEnd()) {
        const contacts::TZapis zapis = file.read();
        ++read;
        setProgress(context.progressBar, percentRead(read, file.slotCount()));
        if (zapis.Deleted == 1) {
            continue;
        }
        row = writeZapisBlock(sheet, zapis, row) + 1;
    }
    return row;
}

void finishReport(const ReportContext& context, Automation& excel, std::int32_t nextRow) {
    if (nextRow == kFirstBlockRow) {
        excel.set(QStringLiteral("DisplayAlerts"), Bool(false));
        excel.procedure(QStringLiteral("Quit"));
        context.messages->information(QStringLiteral("База данных пуста!"));
    } else {
        excel.set(QStringLiteral("Visible"), Bool(true));
    }
}

} // namespace

void reportAll(const ReportContext& context, SpreadsheetFactory& factory) {
    const QDate reportDate = context.clock->now().date();
    const ReportSheet report =
        writeReportHeader(factory, "по записям в записной книжке на " + shortDate(reportDate) + " года.");
    runDataPhase(context.programFolder, *report.excel, context.progressBar, [&](contacts::ContactFile& file) {
        showProgress(context.progressBar);
        const std::int32_t nextRow = writeAllBlocks(context, *report.sheet, file);
        applyPageSetup(*report.sheet, 100);
        finishReport(context, *report.excel, nextRow);
        hideProgress(context.progressBar);
    });
}

} // namespace reports
