// "Base.dat" of any content through every reader of it: the record coding, the file access, the list
// load, the adding of a contact, the tracker's birthday scan and both reports. The first byte chooses
// the report's selected slot; the rest is the file.

#include "FakeClock.h"
#include "FuzzSupport.h"

#include "BirthdayScan.h"
#include "Clock.h"
#include "ContactFile.h"
#include "FakeMessageService.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"
#include "RecordingReportWriter.h"
#include "Reports.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>

#include <cstdlib>
#include <cstring>

namespace {

// Decoding never reads past a field, and what it gives encodes to bytes that decode to the same record.
void checkCoding(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + contacts::kRecordSize <= size; at += contacts::kRecordSize) {
        const contacts::ContactRecord storedRecord = contacts::decodeRecord(
            std::span<const std::uint8_t, contacts::kRecordSize>(data + at, contacts::kRecordSize));
        if (storedRecord.FIO.size() > contacts::kFioCapacity || storedRecord.Adr.size() > contacts::kAdrCapacity ||
            storedRecord.Mail1.size() > contacts::kShortCapacity ||
            storedRecord.Tel3.size() > contacts::kShortCapacity) {
            std::abort();
        }
        const contacts::RecordImage again = contacts::encodeRecord(storedRecord);
        if (!(contacts::decodeRecord(again) == storedRecord || storedRecord.DataRojd != storedRecord.DataRojd)) {
            std::abort(); // a NaN date is the only value not equal to itself
        }
    }
}

void loadAndAdd(const std::string& folder) {
    contacts::ContactFile file(contacts::basePath(folder));
    std::int64_t listed = 0;
    store::readLiveRecords(
        file,
        [](int percent) {
            if (percent < 0 || percent > 100) {
                std::abort();
            }
        },
        [&listed](store::ListedRecord record) {
            ++listed;
            contacts::ContactRecord listedRecord;
            listedRecord.FIO = std::move(record.fio);
            (void)store::valuesFromRecord(listedRecord);
        });
    const std::int64_t slotCount = file.slotCount();
    const std::int64_t free = store::findFreeSlot(file);
    if (listed > slotCount || free >= slotCount) {
        std::abort();
    }
    contacts::ContactRecord added;
    added.FIO = "\xc8\xe2\xe0\xed"; // Иван
    const std::int32_t slot = store::writeNewRecord(file, added);
    if (slot != (free >= 0 ? free : slotCount) || store::readRecord(file, slot).Nomer != slot) {
        std::abort();
    }
    file.close();
}

void writeReports(const std::string& folder, std::int32_t selected) {
    // Inside a window that is never shown, as in the program while no report runs: showing it costs nothing.
    static QWidget* window = new QWidget;
    static QProgressBar* progress = new QProgressBar(window);
    platform::FakeMessageService messages;
    const platform::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    const reports::ReportContext context{folder, &messages, progress, &clock, true, selected};
    reports::RecordingReportWriter all;
    reports::writeAllContactsReport(context, all);
    reports::RecordingReportWriter one;
    reports::writeSelectedContactReport(context, one);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startApplication();
    // The fonts are loaded once, here, so that no input is blamed for the font library's caches.
    QTextEdit warmUp;
    warmUp.setPlainText(QStringLiteral("Сегодня день рождения"));
    warmUp.document()->size();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::int32_t selected = data[0] % 8;
    ++data;
    --size;
    checkCoding(data, size);
    const std::string& folder = fuzzing::workFolder();
    fuzzing::writeFile(contacts::basePath(folder), data, size);
    static QPlainTextEdit area;
    tracker::scanBirthdays(area, folder, platform::FakeClock(QDateTime(QDate(2026, 3, 10), QTime(0, 0))));
    writeReports(folder, selected);
    loadAndAdd(folder);
    return 0;
}
