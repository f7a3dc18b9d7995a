// The full report of 10,000 contacts to an .xlsx file, beside a plain libxlsxwriter program writing
// the same cells.

#include "BenchApp.h"
#include "BookFolder.h"
#include "FakeClock.h"
#include "FakeMessageService.h"
#include "FakeSpreadsheetOpener.h"
#include "XlsxPeer.h"

#include <Clock.h>
#include <FakeMessageService.h>
#include <Reports.h>
#include <XlsxReportWriter.h>

#include <QDir>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

constexpr int kContacts = 10000;

struct ReportFixture {
    bench::BookFolder folder{bench::BookShape{kContacts, true}};
    QTemporaryDir output;
    platform::FakeMessageService messages;
    platform::FakeClock clock{QDateTime::currentDateTime()};
    platform::FakeSpreadsheetOpener opener;
    QProgressBar progressBar;
    reports::ReportContext context() {
        reports::ReportContext context;
        context.programFolder = folder.pathOf();
        context.messages = &messages;
        context.progressBar = &progressBar;
        context.clock = &clock;
        return context;
    }
};

// Each report leaves its workbook in a new folder for the user's application; those are removed
// outside the timing.
void allContactsReport(benchmark::State& state, ReportFixture& fixture) {
    const reports::ReportContext context = fixture.context();
    reports::XlsxReportWriter writer(fixture.opener, fixture.output.path());
    for (auto _ : state) {
        const qsizetype before = fixture.opener.openedPaths.size();
        reports::writeAllContactsReport(context, writer);
        state.PauseTiming();
        const bool shown =
            fixture.opener.openedPaths.size() == before + 1 && QFileInfo(fixture.opener.openedPaths.back()).size() > 0;
        for (const QFileInfo& entry : QDir(fixture.output.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir(entry.absoluteFilePath()).removeRecursively();
        }
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the report handed over no workbook");
            break;
        }
    }
}

void plainXlsx(benchmark::State& state, ReportFixture& fixture) {
    const std::string path = fixture.output.path().toStdString() + "/plain.xlsx";
    const std::string date = fixture.clock.now().date().toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    // The report reads the book from its file, so the plain program does too.
    for (auto _ : state) {
        bench::writePlainReport(bench::readLiveRecords(fixture.folder.basePath()), path, date);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    ReportFixture fixture;
    bench::measure("ReportAll/ours", allContactsReport, std::ref(fixture));
    bench::measure("ReportAll/plain_xlsxwriter", plainXlsx, std::ref(fixture));
    return app.run();
}
