// Moving contacts in and out as vCard and CSV: an import of 10,000 cards beside abook's conversion of the
// same file, and exports of 100,000 contacts beside reading the book and writing as many bytes.

#include "BenchApp.h"
#include "BookFolder.h"
#include "ContactFixture.h"
#include "ProcessRun.h"

#include <ExportRun.h>
#include <ImportRun.h>
#include <ProgramFolder.h>
#include <RecordValues.h>
#include <VCardWriter.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kImported = 10000;
constexpr int kExported = 100000;

const QDateTime kRevised = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// 10,000 contacts of the generated book as a vCard 3.0 file written by the book's own export, without photos.
struct ImportFixture {
    QTemporaryDir dir;
    QString cards = dir.filePath("contacts.vcf");
    QString bookFolder = dir.filePath("book/");

    ImportFixture() {
        QFile out(cards);
        if (!out.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the cards");
        }
        std::int32_t slot = 0;
        for (const contacts::ContactRecord& record : bench::makeBook(bench::BookShape{kImported, false})) {
            const interchange::ExportedContact contact{slot++, store::valuesFromRecord(record), std::nullopt};
            out.write(interchange::writeVCard(contact, interchange::VCardVersion::V3, kRevised));
        }
    }

    // A book with no contact yet, as a first start leaves it.
    void emptyBook() const {
        QDir(bookFolder).removeRecursively();
        QDir().mkpath(bookFolder + "Photos");
        QFile base(QString::fromStdString(contacts::basePath(bookFolder.toStdString())));
        if (!base.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot make the book");
        }
    }
};

void importCards(benchmark::State& state, const ImportFixture& fixture) {
    for (auto _ : state) {
        state.PauseTiming();
        fixture.emptyBook();
        state.ResumeTiming();
        const interchange::ImportSummary summary =
            interchange::importVCardFiles(fixture.bookFolder.toStdString(), {fixture.cards}, nullptr, {});
        // The generated book repeats a name now and then; the book's duplicate rule stores it once.
        if (summary.added + summary.duplicates.size() != kImported || !summary.everythingDone()) {
            state.SkipWithError("not every card was stored");
            break;
        }
        state.counters["added"] = summary.added;
    }
}

void abookConvert(benchmark::State& state, const ImportFixture& fixture) {
    const std::string out = fixture.dir.filePath("converted").toStdString();
    const std::vector<std::pair<std::string, std::string>> env{{"HOME", fixture.dir.path().toStdString()},
                                                               {"LC_ALL", "C.UTF-8"}};
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(out.c_str()); // abook will not write over an existing file
        state.ResumeTiming();
        try {
            bench::runProcess({"abook", "--convert", "--informat", "vcard", "--infile", fixture.cards.toStdString(),
                               "--outformat", "abook", "--outfile", out},
                              env);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

struct ExportFixture {
    bench::BookFolder folder{bench::BookShape{kExported, false}};
    QTemporaryDir dir;

    QString outPath(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

void exportBook(benchmark::State& state, const ExportFixture& fixture, interchange::ExportFormat format,
                const char* name) {
    for (auto _ : state) {
        const interchange::ExportResult result =
            interchange::exportContacts(fixture.folder.pathOf(), fixture.outPath(name), format, {}, kRevised);
        if (result.written != kExported) {
            state.SkipWithError("not every contact was written");
            break;
        }
    }
}

// What any export of the book must do whatever its format: read the book once, and put as many bytes
// as the export wrote on the disk whole (a temporary file, synced, renamed over the name).
void readAndWrite(benchmark::State& state, const ExportFixture& fixture, const char* name) {
    const QString exported = fixture.outPath(name);
    const std::size_t bytes = static_cast<std::size_t>(QFileInfo(exported).size());
    const std::string temporary = fixture.outPath("floor.tmp").toStdString();
    const std::string target = fixture.outPath("floor").toStdString();
    const std::vector<char> content(bytes, 'x');
    if (bytes == 0) {
        state.SkipWithError("the export has not run yet");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::readFileOnce(fixture.folder.basePath()));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(bytes) &&
                             ::fdatasync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("the floor could not write its file");
            break;
        }
    }
}

void readOnce(benchmark::State& state, const ExportFixture& fixture) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::readFileOnce(fixture.folder.basePath()));
    }
}

void registerAll(const ImportFixture& imports, const ExportFixture& exports) {
    bench::measure("ImportVCard/ours", importCards, std::cref(imports));
    bench::measure("ImportVCard/abook", abookConvert, std::cref(imports));
    bench::measure("ExportVCard/ours", exportBook, std::cref(exports), interchange::ExportFormat::VCard3,
                   "contacts.vcf");
    bench::measure("ExportCsv/ours", exportBook, std::cref(exports), interchange::ExportFormat::Csv, "contacts.csv");
    bench::measure("ExportVCard/floor", readAndWrite, std::cref(exports), "contacts.vcf");
    bench::measure("ExportCsv/floor", readAndWrite, std::cref(exports), "contacts.csv");
    bench::measure("Export/read_once", readOnce, std::cref(exports));
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    const ImportFixture imports;
    const ExportFixture exports;
    // The floors write as many bytes as the exports do, so each export runs once before anything is timed.
    interchange::exportContacts(exports.folder.pathOf(), exports.outPath("contacts.vcf"),
                                interchange::ExportFormat::VCard3, {}, kRevised);
    interchange::exportContacts(exports.folder.pathOf(), exports.outPath("contacts.csv"),
                                interchange::ExportFormat::Csv, {}, kRevised);
    registerAll(imports, exports);
    return app.run();
}
