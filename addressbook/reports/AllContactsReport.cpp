#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <Clock.h>
#include <ContactFile.h>
#include <MessageService.h>

#include <vector>

namespace reports {
namespace {

// Slots come in pieces of this many, each piece under one lock and one read: a system call or four per
// record cost as much as laying out the workbook. The progress still moves record by record.
constexpr std::int64_t kSlotsPerRead = 512;

// Records read × 100 div the slots in the file, asked afresh with each piece read; a file that shrank to
// nothing meanwhile counts as read through rather than dividing by zero.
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
    for (;;) {
        const std::vector<contacts::ContactRecord> piece = file.readMany(kSlotsPerRead);
        if (piece.empty()) {
            return row;
        }
        const std::int64_t slotCount = file.slotCount();
        for (const contacts::ContactRecord& storedRecord : piece) {
            ++read;
            setProgress(context.progressBar, percentRead(read, slotCount));
            if (storedRecord.Deleted != 1) {
                row = writeContactBlock(writer, storedRecord, row) + 1;
            }
        }
    }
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
