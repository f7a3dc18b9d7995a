/*
 * Writes the report of one contact through ReportWriter. Inside the data phase it writes the
 * record at the selected slot as a single block, sets a page setup one page tall, draws the frame
 * and hands the workbook to the user's application.
 */
#include "ReportLayout.h"
#include "ReportRun.h"
#include "Reports.h"

#include <ContactFile.h>

namespace reports {
namespace {

std::int32_t writeSelectedBlock(const ReportContext& context, ReportWriter& writer,
                                const contacts::ContactRecord& record) {
    BlockOptions options;
    options.textFormatFirstPhoneAndAddress = true;
    options.afterValues = [&context] { setProgress(context.progressBar, 100); };
    options.drawFrame = false;
    return writeContactBlock(writer, record, kFirstBlockRow, options);
}

} // namespace

void writeSelectedContactReport(const ReportContext& context, ReportWriter& writer) {
    const std::int32_t slot = context.selectedSlot;
    writeReportHeader(writer, QStringLiteral("по выбранной записи."));
    runDataPhase(context.programFolder, writer, context.progressBar, [&](contacts::ContactFile& file) {
        // A seek or read that throws anything but ReportNotWritten ends the report without a word,
        // through runDataPhase.
        file.seek(slot);
        const contacts::ContactRecord record = file.read();
        showProgress(context.progressBar);
        const std::int32_t lastRow = writeSelectedBlock(context, writer, record);
        applyPageSetup(writer, 1);
        drawFrame(writer, lastRow);
        writer.show();
        hideProgress(context.progressBar);
    });
}

} // namespace reports
