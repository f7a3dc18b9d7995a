#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <Clock.h>
#include <ContactFile.h>
#include <MessageService.h>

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
std::int32_t writeAllBlocks(const ReportContext& context, ReportWriter& writer, contacts::ContactFile& file) {
    std::int32_t row = kFirstBlockRow;
    std::int64_t read = 0;
    while (!file.atEnd()) {
        const contacts::ContactRecord storedRecord = file.read();
        ++read;
        setProgress(context.progressBar, percentRead(read, file.slotCount()));
        if (storedRecord.Deleted == 1) {
            continue;
        }
        row = writeContactBlock(writer, storedRecord, row) + 1;
    }
    return row;
}

void finishReport(const ReportContext& context, ReportWriter& writer, std::int32_t nextRow) {
    if (nextRow == kFirstBlockRow) {
        writer.quit();
        context.messages->information(QStringLiteral("База данных пуста!"));
    } else {
        writer.show();
    }
}

} // namespace

void writeAllContactsReport(const ReportContext& context, ReportWriter& writer) {
    const QDate reportDate = context.clock->now().date();
    writeReportHeader(writer, "по записям в записной книжке на " + shortDate(reportDate) + " года.");
    runDataPhase(context.programFolder, writer, context.progressBar, [&](contacts::ContactFile& file) {
        showProgress(context.progressBar);
        const std::int32_t nextRow = writeAllBlocks(context, writer, file);
        applyPageSetup(writer, 100);
        finishReport(context, writer, nextRow);
        hideProgress(context.progressBar);
    });
}

} // namespace reports
