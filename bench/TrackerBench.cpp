// The tracker's birthday scan of a generated book of 100,000 contacts, beside one read of the file.

#include "BenchApp.h"
#include "BookFolder.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"

#include <BirthdayReminder.h>
#include <BirthdayScan.h>
#include <Clock.h>
#include <ContactFile.h>
#include <FakeMessageService.h>
#include <Launcher.h>

#include <QPlainTextEdit>

#include <memory>
#include <stdexcept>

namespace {

// The scan writes into the reminder window's own text area, with its size and font, as in the tracker.
struct ScanFixture {
    QDate today = QDate::currentDate();
    bench::BookFolder folder{bench::BookShape{100000, true, today}};
    platform::FakeClock clock{QDateTime(today, QTime(0, 0, 5))};
    platform::FakeLauncher launcher;
    std::unique_ptr<tracker::BirthdayReminder> window;
    QPlainTextEdit* area = nullptr;
    ScanFixture() {
        tracker::TrackerServices services;
        services.folders = {folder.pathOf(), folder.pathOf()};
        services.clock = &clock;
        services.launcher = &launcher;
        services.createMessages = [](QWidget*) { return std::make_unique<platform::FakeMessageService>(); };
        window = std::make_unique<tracker::BirthdayReminder>(std::move(services));
        area = window->findChild<QPlainTextEdit*>(QStringLiteral("RzRichEdit1"));
        if (area == nullptr) {
            throw std::runtime_error("the reminder window has no RzRichEdit1");
        }
    }
};

void scanBirthdays(benchmark::State& state, ScanFixture& fixture) {
    for (auto _ : state) {
        tracker::scanBirthdays(*fixture.area, fixture.folder.pathOf(), fixture.clock);
    }
    // The book holds birthdays today, so a scan that announced nothing measured the wrong thing.
    if (tracker::lineCount(*fixture.area) == 0) {
        state.SkipWithError("the scan announced no birthday");
    }
}

// The file half of the scan alone, to tell it apart from composing the reminder text.
void collectBirthdays(benchmark::State& state, ScanFixture& fixture) {
    for (auto _ : state) {
        contacts::ContactFile file(fixture.folder.basePath());
        benchmark::DoNotOptimize(tracker::collectBirthdays(file, fixture.today));
    }
}

void readBaseOnce(benchmark::State& state, ScanFixture& fixture) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::readFileOnce(fixture.folder.basePath()));
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    ScanFixture fixture;
    bench::measure("ScanBirthdays/ours", scanBirthdays, std::ref(fixture));
    bench::measure("ScanBirthdays/collect_only", collectBirthdays, std::ref(fixture));
    bench::measure("ScanBirthdays/floor", readBaseOnce, std::ref(fixture));
    return app.run();
}
