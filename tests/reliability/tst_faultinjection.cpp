/*
 * Fails each system call an operation makes, one at a time, and checks what the folder and the
 * caller are left with. For a Scenario, runOnce builds a fresh folder with setup and arms a
 * faults::Plan. It then runs the operation, disarms, opens the folder as the next start would and
 * snapshots it. injectEveryFault makes one clean run to learn the sequence of calls and their
 * files, then reruns once per call with EIO, and a second time with ENOSPC when that call is a
 * write. judge accepts only the end states partialStates allows for the scenario's Writes, and
 * demands an IoError whenever the result differs, unless the failed call is silent by design.
 * mishandlingIsCaught feeds operations that handle failures badly to show that each kind is
 * reported.
 */
#include "FakeClock.h"
#include "FolderSnapshot.h"
#include "SyscallFaults.h"

#include "BirthdayScan.h"
#include "Clock.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "DateNumber.h"
#include "FirstStart.h"
#include "IoError.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "SettingFile.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using reliability::FolderSnapshot;

namespace {

// What an operation's caller would see of its result (the list, the record, the reminder text...).
using Operation = std::function<QString(const std::string& folder)>;

// Which end states a failure may leave besides the state before and the state of a complete run.
enum class Writes { Nothing, ContactFileThenPhoto, SettingFile, FirstStartFiles };

// setup runs before any fault is armed, and its result is ignored; run is the operation under
// test, and its returned text is compared with the clean run's; writes selects the partial end
// states judge tolerates.
struct Scenario {
    Operation setup;
    Operation run;
    Writes writes = Writes::Nothing;
};

// The book's birthdays fall on and just after this day, so the scan has text to produce.
const QDate kToday(2026, 3, 10);

// The name is stored in CP1251, the birth date as a date number and Nomer as the slot, so two
// records differ in their bytes whenever name, date or slot differ.
contacts::ContactRecord contact(const char16_t* name, std::int32_t slot, QDate birth) {
    contacts::ContactRecord storedRecord;
    storedRecord.FIO = contacts::toCp1251(name);
    storedRecord.Tel1 = "+7 495 123-45-67";
    storedRecord.DataRojd = contacts::dateNumberFromCivil({birth.year(), birth.month(), birth.day()});
    storedRecord.Nomer = slot;
    return storedRecord;
}

// A different colour is used at each call site, so snapshots can tell one photo from another.
picture::Picture photo(QRgb colour) {
    QImage image(16, 12, QImage::Format_RGB888);
    image.fill(colour);
    return picture::Picture{picture::PictureKind::Jpeg, image};
}

// Four slots: a contact with a photo, a free slot, two more contacts; "Setting.dat" says tracking is on.
QString makeBook(const std::string& folder, bool withFreeSlot) {
    contacts::createMissingFiles(folder);
    contacts::ContactFile file(contacts::basePath(folder));
    file.write(contact(u"Иванов Иван", 0, QDate(1985, 3, 12)));
    // Without a free slot, slot 1 holds a fourth contact, so an added contact has to be appended.
    file.write(withFreeSlot ? contacts::freeSlotRecord() : contact(u"Кузнецов", 1, QDate(1990, 1, 1)));
    file.write(contact(u"Петров Пётр", 2, QDate(1970, 3, 10)));
    file.write(contact(u"Сидоров", 3, QDate(2001, 7, 30)));
    file.close();
    store::storePhoto(folder, 0, photo(qRgb(200, 30, 30)));
    settings::writeSettingFile(contacts::settingPath(folder), settings::SettingRecord{true, false});
    return {};
}

QString addContact(const std::string& folder, bool withPhoto) {
    contacts::ContactFile file(contacts::basePath(folder));
    // writeNewRecord picks the slot, and the slot returned is the run's result, so a failed run
    // that lands elsewhere differs from the clean one; the record is written before the photo, the
    // order ContactFileThenPhoto expects.
    const std::int32_t slot = store::writeNewRecord(file, contact(u"Новиков", 0, QDate(1999, 3, 11)));
    store::storePhoto(folder, slot, withPhoto ? std::optional(photo(qRgb(10, 200, 10))) : std::nullopt);
    file.close();
    return QString::number(slot);
}

QString updateContact(const std::string& folder, bool withPhoto) {
    contacts::ContactFile file(contacts::basePath(folder));
    store::rewriteRecord(file, 0, contact(u"Иванов Иван Иванович", 0, QDate(1985, 3, 13)));
    // Without a photo, nullopt is passed, so the update also covers the removal of slot 0's
    // existing photo.
    store::storePhoto(folder, 0, withPhoto ? std::optional(photo(qRgb(10, 10, 200))) : std::nullopt);
    file.close();
    return {};
}

QString deleteContact(const std::string& folder) {
    contacts::ContactFile file(contacts::basePath(folder));
    // The record is freed before the photo is removed; a failure between the two leaves the new
    // contact file with the old photos, one of the states partialStates allows.
    store::freeRecord(file, 0);
    store::removePhoto(folder, 0);
    file.close();
    return {};
}

QString loadList(const std::string& folder) {
    QStringList list;
    contacts::ContactFile file(contacts::basePath(folder));
    // The first callback is given an int and ignored; each live record becomes "name@slot", joined
    // with ';'.
    store::readLiveRecords(
        file, [](int) {},
        [&list](store::ListedRecord record) {
            list << QString::fromStdU16String(contacts::fromCp1251(record.fio)) + QLatin1Char('@') +
                        QString::number(record.slot);
        });
    file.close();
    return list.join(QLatin1Char(';'));
}

QString readContact(const std::string& folder) {
    contacts::ContactFile file(contacts::basePath(folder));
    const contacts::ContactRecord storedRecord = store::readRecord(file, 0);
    const auto photo = store::loadPhoto(folder, 0);
    file.close();
    // The photo's size is part of the result, 0x0 when there is none, so a lost or wrong photo
    // changes what is compared.
    return QString::fromStdU16String(contacts::fromCp1251(storedRecord.FIO)) +
           QStringLiteral(" photo %1x%2").arg(photo ? photo->image.width() : 0).arg(photo ? photo->image.height() : 0);
}

// Made before any fault is armed, so that only the scan's own calls are counted, not the widget's start.
QPlainTextEdit& reminderArea() {
    static QPlainTextEdit area;
    return area;
}

QString scanText(const std::string& folder) {
    QPlainTextEdit& area = reminderArea();
    // The area is filled with older text first; when the scan throws IoError with text still in
    // the area, that text is turned into a logic_error, which runOnce reports as an error of
    // another kind.
    area.setPlainText(QStringLiteral("text of an earlier scan"));
    // The fake clock stands five seconds past midnight of kToday, so the scan does not depend on
    // the real date.
    const platform::FakeClock clock(QDateTime(kToday, QTime(0, 0, 5)));
    try {
        tracker::scanBirthdays(area, folder, clock);
    } catch (const contacts::IoError&) {
        if (!area.document()->isEmpty()) {
            throw std::logic_error("a failed scan left text behind");
        }
        throw;
    }
    return area.toPlainText();
}

QString readSetting(const std::string& folder) {
    const auto setting = settings::readSettingFile(contacts::settingPath(folder));
    // "none" when readSettingFile gives nothing; otherwise both flags, so a half-written setting
    // shows up in the result.
    return setting ? QStringLiteral("%1 %2").arg(setting->Vkl).arg(setting->No) : QStringLiteral("none");
}

QString writeSetting(const std::string& folder) {
    return settings::writeSettingFile(contacts::settingPath(folder), settings::SettingRecord{false, true})
               ? QStringLiteral("written")
               : QStringLiteral("missing");
}

// calls and files list, in order, each call the armed run made and the file it concerned;
// injectEveryFault indexes them from the clean run.
struct Run {
    bool raisedIoError = false;
    QString otherError;
    QString result;
    FolderSnapshot after;
    std::vector<faults::Call> calls;
    std::vector<std::string> files;
};

// Every run builds a new temporary folder, so no run sees what another left behind; before is
// filled only for the clean run, after setup and before arming.
Run runOnce(const Scenario& scenario, const faults::Plan& plan, FolderSnapshot* before) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    scenario.setup(folder);
    if (before != nullptr) {
        *before = reliability::takeSnapshot(folder);
    }
    Run run;
    // The descriptor count taken before arming is compared after disarming, so a descriptor left
    // open by the operation is caught even when it failed.
    const int descriptors = faults::openDescriptorCount();
    faults::arm(plan, folder);
    try {
        run.result = scenario.run(folder);
    } catch (const contacts::IoError& error) {
        run.raisedIoError = true;
        // An IoError that carries no message counts as an error of another kind.
        run.otherError = QString::fromUtf8(error.what()).isEmpty() ? QStringLiteral("IoError without text") : QString();
    } catch (const std::exception& error) {
        run.otherError = QString::fromUtf8(error.what());
    }
    // Disarming comes before the recovery below, so the next start's own calls are neither failed
    // nor recorded.
    run.calls = faults::disarm();
    run.files = faults::callFiles();
    if (faults::openDescriptorCount() != descriptors) {
        run.otherError += QStringLiteral(" file left open");
    }
    reliability::openAsTheNextProgramWould(folder);
    run.after = reliability::takeSnapshot(folder);
    return run;
}

// Nothing allows only before; SettingFile allows before or the full result; ContactFileThenPhoto
// also allows the new contact file with the old photos. FirstStartFiles adds Base.dat, Photos/ and
// Setting.dat one at a time, and finally all of them but Photos/, which gives five states.
std::vector<FolderSnapshot> partialStates(Writes writes, const FolderSnapshot& before, const FolderSnapshot& full) {
    switch (writes) {
    case Writes::Nothing:
        return {before};
    case Writes::SettingFile:
        return {before, full};
    case Writes::ContactFileThenPhoto:
        return {before, reliability::withPhotosOf(full, before), full};
    case Writes::FirstStartFiles: {
        std::vector<FolderSnapshot> states{before};
        FolderSnapshot growing = before;
        for (const char* name : {"Base.dat", "Photos/", "Setting.dat"}) {
            // at throws if the clean first start did not produce one of these names.
            growing[QString::fromLatin1(name)] = full.at(QString::fromLatin1(name));
            states.push_back(growing);
        }
        FolderSnapshot withoutFolder = growing;
        withoutFolder.erase(QStringLiteral("Photos/"));
        states.push_back(withoutFolder);
        return states;
    }
    }
    return {};
}

FolderSnapshot wholeSlots(FolderSnapshot snapshot) {
    QByteArray& base = snapshot[QStringLiteral("Base.dat")];
    // The size is rounded down to whole records: with four records and 300 more bytes, the 300
    // bytes are dropped.
    base.truncate(base.size() - base.size() % static_cast<qsizetype>(contacts::kRecordSize));
    return snapshot;
}

// Empty when the run ended as it should; otherwise what went wrong.
QString judge(const Run& run, bool silentByDesign, bool onJournal, const Scenario& scenario,
              const FolderSnapshot& before, const Run& clean) {
    // An error of another kind or a leaked descriptor outranks every other verdict.
    if (!run.otherError.isEmpty()) {
        return run.otherError;
    }
    // A fault in a journal call must not show at all: no IoError, the same whole slots and the
    // same result as the clean run.
    if (onJournal && (run.raisedIoError || wholeSlots(run.after) != clean.after || run.result != clean.result)) {
        return QStringLiteral("a journal failure changed the outcome: ") +
               reliability::describeDifference(wholeSlots(run.after), clean.after);
    }
    // A write cut short by a full disk may leave part of a slot after the last one; no reader counts it
    // and the next append writes over it, so only whole slots are compared.
    const FolderSnapshot after = wholeSlots(run.after);
    const std::vector<FolderSnapshot> allowed = partialStates(scenario.writes, before, clean.after);
    // Whatever the run reported, the folder must match one of the allowed states.
    if (std::find(allowed.begin(), allowed.end(), after) == allowed.end()) {
        return QStringLiteral("folder in a state no step leaves: ") +
               reliability::describeDifference(after, clean.after);
    }
    // Once the state is allowed, a run that raised no IoError must match the clean run exactly,
    // unless the failed call is silent by design; otherwise a failure went unreported.
    if (!run.raisedIoError && !silentByDesign && (after != clean.after || run.result != clean.result)) {
        return QStringLiteral("failure reported as success (result \"%1\")").arg(run.result);
    }
    return {};
}

// Runs the operation once cleanly, then once per system call it made with that call failing (and, for
// writes, once more with the disk filling up during it). Gives the count and the runs that went wrong.
std::pair<int, QStringList> injectEveryFault(const Scenario& scenario) {
    FolderSnapshot before;
    const Run clean = runOnce(scenario, faults::Plan{}, &before);
    // A clean run that fails or makes no call leaves nothing to inject; it is returned as a single
    // wrong entry with a count of 0.
    if (!clean.otherError.isEmpty() || clean.raisedIoError || clean.calls.empty()) {
        return {0, {QStringLiteral("the operation fails without a fault: ") + clean.otherError}};
    }
    int injected = 0;
    QStringList wrong;
    for (int index = 0; index < static_cast<int>(clean.calls.size()); ++index) {
        const faults::Call call = clean.calls[static_cast<std::size_t>(index)];
        // Each call index is failed with EIO; a write is also run a second time with ENOSPC and
        // the flag set, for a disk that fills up during it.
        std::vector<faults::Plan> plans{{index, EIO, false}};
        if (call == faults::Call::Write) {
            plans.push_back({index, ENOSPC, true}); // the disk fills up during this write
        }
        for (const faults::Plan& plan : plans) {
            const Run run = runOnce(scenario, plan, nullptr);
            ++injected;
            // Both flags depend only on the clean run's calls and files at this index, so they are
            // the same for both plans of a call.
            const bool silent = faults::silentByDesign(clean.calls, clean.files, static_cast<std::size_t>(index));
            const bool onJournal = faults::onJournal(clean.files, static_cast<std::size_t>(index));
            const QString verdict = judge(run, silent, onJournal, scenario, before, clean);
            if (!verdict.isEmpty()) {
                // Each entry names the call index, its kind and the errno, so the failing plan can
                // be rerun alone.
                wrong << QStringLiteral("call %1 (%2, errno %3): %4")
                             .arg(index)
                             .arg(QString::fromLatin1(faults::callName(call)))
                             .arg(plan.error)
                             .arg(verdict);
            }
        }
    }
    return {injected, wrong};
}

} // namespace

// Registering Scenario as a metatype lets it be used as a QTest column and read back with QFETCH.
Q_DECLARE_METATYPE(Scenario)

class TestFaultInjection : public QObject {
    Q_OBJECT

private slots:
    // Polishing the widget here makes its setup calls happen before any plan is armed.
    void initTestCase() { reminderArea().ensurePolished(); }
    void faultsEndAsSpecified_data();
    void faultsEndAsSpecified();
    void mishandlingIsCaught_data();
    void mishandlingIsCaught();
    void cleanupTestCase();

private:
    // Totals over all rows of faultsEndAsSpecified, printed in cleanupTestCase.
    int injected_ = 0;
    int handled_ = 0;
};

void TestFaultInjection::faultsEndAsSpecified_data() {
    QTest::addColumn<Scenario>("scenario");
    const auto book = [](const std::string& folder) { return makeBook(folder, true); };
    const auto fullBook = [](const std::string& folder) { return makeBook(folder, false); };
    const auto nothing = [](const std::string&) { return QString(); };
    using W = Writes;
    // First start runs on an empty folder, since its setup writes nothing.
    QTest::newRow("first start") << Scenario{nothing,
                                             [](const std::string& f) {
                                                 contacts::createMissingFiles(f);
                                                 return QString();
                                             },
                                             W::FirstStartFiles};
    QTest::newRow("load list") << Scenario{book, loadList, W::Nothing};
    QTest::newRow("add into free slot, photo")
        << Scenario{book, [](auto& f) { return addContact(f, true); }, W::ContactFileThenPhoto};
    QTest::newRow("add appending, no photo")
        << Scenario{fullBook, [](auto& f) { return addContact(f, false); }, W::ContactFileThenPhoto};
    QTest::newRow("read contact and photo") << Scenario{book, readContact, W::Nothing};
    QTest::newRow("update, new photo") << Scenario{book, [](auto& f) { return updateContact(f, true); },
                                                   W::ContactFileThenPhoto};
    QTest::newRow("update, photo removed")
        << Scenario{book, [](auto& f) { return updateContact(f, false); }, W::ContactFileThenPhoto};
    QTest::newRow("delete") << Scenario{book, deleteContact, W::ContactFileThenPhoto};
    QTest::newRow("read Setting.dat") << Scenario{book, readSetting, W::Nothing};
    QTest::newRow("write Setting.dat") << Scenario{book, writeSetting, W::SettingFile};
    QTest::newRow("tracker scan") << Scenario{book, scanText, W::Nothing};
}

void TestFaultInjection::faultsEndAsSpecified() {
    QFETCH(Scenario, scenario);
    const auto [injected, wrong] = injectEveryFault(scenario);
    injected_ += injected;
    // A fault counts as handled when its plan produced no wrong entry.
    handled_ += injected - static_cast<int>(wrong.size());
    qInfo("%s: faults injected %d, handled as expected %d", QTest::currentDataTag(), injected,
          injected - static_cast<int>(wrong.size()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Operations that mishandle failures in the ways the check exists to catch.
void TestFaultInjection::mishandlingIsCaught_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("verdict");
    const auto book = [](const std::string& folder) { return makeBook(folder, true); };
    // The IoError is swallowed and success returned, so a failed write leaves a changed or
    // unchanged folder behind a clean-looking result, which judge must call a failure reported as
    // success.
    QTest::newRow("write error swallowed") << Scenario{book,
                                                       [](const std::string& folder) {
                                                           contacts::ContactFile file(contacts::basePath(folder));
                                                           try {
                                                               file.write(contacts::freeSlotRecord());
                                                           } catch (const contacts::IoError&) {
                                                           }
                                                           return QString();
                                                       },
                                                       Writes::SettingFile}
                                           << "failure reported as success";
    // A failed read throws before close, so the descriptor stays open and runOnce reports it.
    QTest::newRow("file left open") << Scenario{book,
                                                [](const std::string& folder) {
                                                    const int fd = ::open(contacts::basePath(folder).c_str(), O_RDONLY);
                                                    char byte = 0;
                                                    if (::read(fd, &byte, 1) != 1) {
                                                        contacts::throwIoError(errno);
                                                    }
                                                    ::close(fd);
                                                    return QString();
                                                },
                                                Writes::Nothing}
                                    << "file left open";
    QTest::newRow("photo written before the record") << Scenario{book,
                                                                 [](const std::string& folder) {
                                                                     // The photo for slot 1 is stored before the add
                                                                     // writes its record; when the add then fails, the
                                                                     // folder holds a photo without a record, which no
                                                                     // allowed state contains.
                                                                     store::storePhoto(folder, 1, photo(qRgb(1, 2, 3)));
                                                                     return addContact(folder, false);
                                                                 },
                                                                 Writes::ContactFileThenPhoto}
                                                     << "state no step leaves";
    QTest::newRow("wrong kind of error") << Scenario{book,
                                                     [](const std::string& folder) {
                                                         try {
                                                             return loadList(folder);
                                                         } catch (const contacts::IoError&) {
                                                             // The IoError turns into a runtime_error, whose text
                                                             // becomes the run's error of another kind and
                                                             // appears in the verdict.
                                                             throw std::runtime_error("Ошибка");
                                                         }
                                                     },
                                                     Writes::Nothing}
                                         << "Ошибка";
}

void TestFaultInjection::mishandlingIsCaught() {
    QFETCH(Scenario, scenario);
    QFETCH(QString, verdict);
    const QStringList wrong = injectEveryFault(scenario).second;
    // At least one wrong entry must contain the expected verdict; the others may differ.
    QVERIFY2(!wrong.filter(verdict).isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestFaultInjection::cleanupTestCase() {
    qInfo("all operations: faults injected %d, handled as expected %d", injected_, handled_);
}

// QTEST_MAIN creates a QApplication, which the QPlainTextEdit used by the scan needs.
QTEST_MAIN(TestFaultInjection)
#include "tst_faultinjection.moc"
