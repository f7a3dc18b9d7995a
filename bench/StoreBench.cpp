// The address book's list actions on a generated book of 100,000 contacts, each beside its floor.

#include "AbookFixture.h"
#include "BenchApp.h"
#include "BookFolder.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Floors.h"
#include "ProcessRun.h"

#include <Clock.h>
#include <ContactEditor.h>
#include <FakeMessageService.h>
#include <Launcher.h>
#include <MainWindow.h>

#include <benchmark/benchmark.h>
#include <unicode/coll.h>

#include <unistd.h>

#include <cstdio>

#include <QTemporaryDir>

namespace {

constexpr int kContacts = 100000;
const QString kNewName = QStringLiteral("Бенчмарков Тест Тестович");

struct Services {
    platform::FakeMessageService messages;
    platform::FakeClock clock{QDateTime::currentDateTime()};
    platform::FakeLauncher launcher;
};

// The book with 10 % free slots, and its main window loaded once for the list actions.
struct ListFixture {
    bench::BookFolder folder{bench::BookShape{}};
    Services services;
    mainwindow::MainWindow form{folder.pathOf(), services.messages, services.clock};
    std::vector<std::string> names = bench::liveNames(folder.basePath());
    ListFixture() { form.loadList(); }
};

// A book whose 100,000 slots are all taken, so an add reads every slot and then appends.
struct FullBookFixture {
    bench::BookFolder folder{bench::BookShape{kContacts, false}};
    Services services;
    mainwindow::MainWindow form{folder.pathOf(), services.messages, services.clock};
    editor::ContactEditor editor{folder.pathOf(), services.messages, services.launcher, nullptr};
    FullBookFixture() {
        form.loadList();
        editor.setHost(&form);
        form.setEditor(&editor);
        store::ContactValues values;
        values.fio = kNewName;
        values.tel1 = QStringLiteral("+7 (912) 345-67-89");
        values.mail1 = QStringLiteral("test@mail.ru");
        values.adrLines = {QStringLiteral("г. Москва"), QStringLiteral("ул. Ленина, д. 1")};
        values.dataRojd = QDate(1980, 3, 5);
        editor.setContactValues(values);
    }
};

void loadList(benchmark::State& state, ListFixture& fixture) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<mainwindow::MainWindow>(fixture.folder.pathOf(), fixture.services.messages,
                                                             fixture.services.clock);
        state.ResumeTiming();
        form->loadList();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void sortedListFloor(benchmark::State& state, ListFixture& fixture) {
    const std::unique_ptr<icu::Collator> collator = bench::makeRussianCollator();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::sortedListFloor(fixture.folder.basePath(), *collator));
    }
}

void abookConvert(benchmark::State& state, ListFixture& fixture) {
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/addressbook";
    const std::string out = dir.path().toStdString() + "/converted";
    bench::writeAbookFile(in, bench::makeBook(bench::BookShape{}));
    const std::vector<std::pair<std::string, std::string>> env{{"HOME", dir.path().toStdString()},
                                                               {"LC_ALL", "C.UTF-8"}};
    (void)fixture;
    // abook refuses to convert a file into its own format, so it writes its plain CSV list.
    for (auto _ : state) {
        // abook will not write over an existing file.
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
        try {
            bench::runProcess(
                {"abook", "--convert", "--informat", "abook", "--infile", in, "--outformat", "csv", "--outfile", out},
                env);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

void findByPrefix(benchmark::State& state, ListFixture& fixture, const QString& text, bool found) {
    for (auto _ : state) {
        fixture.form.findByPrefix(text);
    }
    if (found && !fixture.form.hasSelection()) {
        state.SkipWithError("the prefix selected nothing");
    }
}

void scanCaptions(benchmark::State& state, ListFixture& fixture) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::scanCaptions(fixture.names, "яя"));
    }
}

void isDuplicateName(benchmark::State& state, ListFixture& fixture) {
    for (auto _ : state) {
        if (fixture.form.isDuplicateName(kNewName)) {
            state.SkipWithError("the new name is reported as listed");
            break;
        }
    }
}

// Each add is undone outside the timing (the slot freed and the file cut back), so every add finds
// the same full book.
void addContact(benchmark::State& state, FullBookFixture& fixture) {
    const std::string base = fixture.folder.basePath();
    const off_t fullLength = static_cast<off_t>(kContacts) * 728;
    for (auto _ : state) {
        fixture.form.addContact();
        state.PauseTiming();
        const bool appended = fixture.form.selectedSlot() == kContacts;
        fixture.form.deleteContact();
        const bool restored = ::truncate(base.c_str(), fullLength) == 0;
        state.ResumeTiming();
        if (!appended || !restored) {
            state.SkipWithError("the add did not append one slot");
            break;
        }
    }
}

// What an add cannot do without: one pass over the book for a free slot, then one slot appended and on
// the disk before the user is told it is saved. Cut back outside the timing, as for ours.
void readAndAppendOnce(benchmark::State& state, FullBookFixture& fixture) {
    const std::string base = fixture.folder.basePath();
    const off_t fullLength = static_cast<off_t>(kContacts) * 728;
    const std::vector<char> slot(728, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::readFileOnce(base));
        const bool appended = bench::appendAndSync(base, slot);
        state.PauseTiming();
        const bool restored = ::truncate(base.c_str(), fullLength) == 0;
        state.ResumeTiming();
        if (!appended || !restored) {
            state.SkipWithError("the floor could not append one slot");
            break;
        }
    }
}

void registerName(ListFixture& list, FullBookFixture& full) {
    bench::measure("LoadList/ours", loadList, std::ref(list));
    bench::measure("LoadList/floor", sortedListFloor, std::ref(list));
    bench::measure("LoadList/abook", abookConvert, std::ref(list));
    bench::measure("FindByPrefix/ours_near_end", findByPrefix, std::ref(list), QStringLiteral("яковлева я"), true);
    bench::measure("FindByPrefix/ours_no_match", findByPrefix, std::ref(list), QStringLiteral("Яя"), false);
    bench::measure("FindByPrefix/floor", scanCaptions, std::ref(list));
    bench::measure("IsDuplicateName/ours", isDuplicateName, std::ref(list));
    bench::measure("AddContact/ours", addContact, std::ref(full));
    bench::measure("AddContact/floor", readAndAppendOnce, std::ref(full));
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    ListFixture list;
    FullBookFixture full;
    registerName(list, full);
    return app.run();
}
