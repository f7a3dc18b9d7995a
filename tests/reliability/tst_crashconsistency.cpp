/*
 * Checks that the contact folder stays consistent when the process writing it is killed at a
 * random moment. A CrashModel compares a folder with the journal of operations a driver process
 * reports. checkerFindsDamage first shows that the checker reports each kind of damage doDamage
 * applies after applyEntry replays a known journal.
 * checkerAcceptsEitherSideOfAnInterruptedOperation shows that an unacknowledged operation may be
 * found done or not done. survivesRandomKills reuses one folder and one model across every kill:
 * it starts the driver, kills it after a random pause, opens the folder as the next start would
 * and collects the checker's faults.
 */
#include "ContactTags.h"
#include "CrashChecker.h"
#include "FolderSnapshot.h"

#include "ContactFile.h"
#include "FirstStart.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordStore.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <random>
#include <thread>

using namespace reliability;

namespace {

// Substrings looked for in the checker's fault lines, so that survivesRandomKills can count these
// two kinds apart from other faults; QStringList::filter matches them anywhere in a line.
const QString kTornRecord = QStringLiteral("(torn)");
const QString kOrphanPhoto = QStringLiteral("belongs to no live contact");

// Only a positive integer in the environment counts; unset, unparsable, zero or negative values
// give the fallback, so RELIABILITY_KILLS=0 still runs 1000 kills.
int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Starts the driver and waits until it has loaded the file and begins its operations.
bool startDriver(QProcess& driver, const QString& folder, unsigned seed, std::uint32_t first) {
    // The driver gets the folder, a seed for its operations and the first contact number to use,
    // which the caller takes from the model so that numbers go on from the previous run.
    driver.start(QStringLiteral(CRASH_DRIVER),
                 {QStringLiteral("ops"), folder, QString::number(seed), QString::number(first), QStringLiteral("12")});
    QByteArray seen;
    // peek leaves the bytes in the process buffer, so the journal read with readAllStandardOutput
    // after the kill still holds the lines before "R"; 30 s with no new output gives false.
    while (!seen.contains("R\n")) {
        if (!driver.waitForReadyRead(30000)) {
            return false;
        }
        seen += driver.peek(driver.bytesAvailable());
    }
    return true;
}

// dir is declared before path, so path is initialised from a directory that already exists; the
// folder is removed with the object.
struct Folder {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString();
    Folder() { contacts::createMissingFiles(path); }
};

// The journal of one run, short: "add 3 c7v8 photo; upd 3 c7v9; del 3 (interrupted)".
QString describe(const std::vector<JournalEntry>& journal) {
    QStringList parts;
    for (const JournalEntry& entry : journal) {
        parts << QStringLiteral("%1 %2 c%3v%4%5%6")
                     .arg(QString::fromStdString(entry.op))
                     .arg(entry.slot)
                     .arg(entry.tag.contact)
                     .arg(entry.tag.version)
                     .arg(entry.photo ? QStringLiteral(" photo") : QString())
                     .arg(entry.acknowledged ? QString() : QStringLiteral(" (interrupted)"));
    }
    return parts.join(QStringLiteral("; "));
}

// Replays one journal entry with the store functions: a delete frees the record and then removes
// the photo, while an add or update writes the tagged record first and then stores the entry's
// photo, or nullopt when the entry has none.
void applyEntry(const std::string& folder, const JournalEntry& entry) {
    contacts::ContactFile file(contacts::basePath(folder));
    if (entry.op == "del") {
        store::freeRecord(file, entry.slot);
        store::removePhoto(folder, entry.slot);
        return;
    }
    if (entry.op == "add") {
        store::writeNewRecord(file, taggedRecord(entry.tag, entry.slot));
    } else {
        store::rewriteRecord(file, entry.slot, taggedRecord(entry.tag, entry.slot));
    }
    store::storePhoto(folder, entry.slot, entry.photo ? std::optional(taggedPhoto(entry.tag)) : std::nullopt);
}

// A file that cannot be opened, such as a missing photo, reads as an empty array.
QByteArray readAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    // QVERIFY returns only from this helper on failure; the test function goes on and QTest
    // records the failure.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Ways to damage a consistent folder the way a bad crash would, after slot 0 got c1v2 with a photo,
// slot 1 got c3v4 with a photo, and slot 1 then got c3v5 with a photo.
enum class Damage { None, TornRecord, LostUpdate, HalfPhoto, OrphanPhoto, ForeignPhoto, LostSlot };

// Records are 728 bytes, so slot 1 occupies bytes 728 to 1455 of the base file.
void doDamage(const std::string& folder, Damage damage) {
    const std::string base = contacts::basePath(folder);
    QByteArray bytes = readAll(base);
    switch (damage) {
    case Damage::None:
        return;
    case Damage::TornRecord: {
        const contacts::RecordImage old = contacts::encodeRecord(taggedRecord({3, 4}, 1));
        // Bytes 400 to 727 of slot 1 (c3v5) are replaced with the same range of the c3v4 image:
        // 728 + 400 + 328 = 1456 ends exactly at the slot's end, leaving one record made of two
        // versions.
        bytes.replace(728 + 400, 328, reinterpret_cast<const char*>(old.data()) + 400, 328);
        writeAll(base, bytes);
        return;
    }
    case Damage::LostUpdate: {
        const contacts::RecordImage old = contacts::encodeRecord(taggedRecord({3, 4}, 1));
        // The whole of slot 1 goes back to c3v4, although the update to c3v5 was acknowledged.
        bytes.replace(728, 728, reinterpret_cast<const char*>(old.data()), 728);
        writeAll(base, bytes);
        return;
    }
    case Damage::HalfPhoto: {
        const QByteArray photo = readAll(contacts::photoPath(folder, 0));
        writeAll(contacts::photoPath(folder, 0), photo.left(photo.size() / 2));
        return;
    }
    case Damage::OrphanPhoto: {
        contacts::ContactFile file(base);
        // Slot 0 is freed, but its photo file c1v2 stays behind.
        store::freeRecord(file, 0);
        return;
    }
    case Damage::ForeignPhoto:
        // The target is removed first because QFile::copy does not overwrite an existing file;
        // slot 0 then holds slot 1's photo c3v5.
        QFile::remove(QString::fromStdString(contacts::photoPath(folder, 0)));
        QFile::copy(QString::fromStdString(contacts::photoPath(folder, 1)),
                    QString::fromStdString(contacts::photoPath(folder, 0)));
        return;
    case Damage::LostSlot:
        // 728 + 700 = 1428 bytes keep one whole slot and part of the second, so the checker counts
        // 1 slot.
        writeAll(base, bytes.left(728 + 700));
        return;
    }
}

} // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

private slots:
    void checkerFindsDamage_data();
    void checkerFindsDamage();
    void checkerAcceptsEitherSideOfAnInterruptedOperation_data();
    void checkerAcceptsEitherSideOfAnInterruptedOperation();
    void survivesRandomKills();
};

void TestCrashConsistency::checkerFindsDamage_data() {
    QTest::addColumn<Damage>("damage");
    // A row's fault is a substring expected in one of the checker's lines; an empty fault means no
    // line may be reported.
    QTest::addColumn<QString>("fault");
    QTest::newRow("consistent") << Damage::None << QString();
    QTest::newRow("torn record") << Damage::TornRecord << "slot 1: record is neither free nor a whole version";
    QTest::newRow("acknowledged update lost") << Damage::LostUpdate << "slot 1: record c3v4, expected c3v5";
    QTest::newRow("half a photo") << Damage::HalfPhoto << "slot 0: photo file is not a whole picture";
    QTest::newRow("photo outlives its contact") << Damage::OrphanPhoto << "slot 0: photo c1v2 belongs to no live";
    QTest::newRow("photo of another contact") << Damage::ForeignPhoto << "slot 0: photo c3v5 belongs to no live";
    QTest::newRow("slot cut off") << Damage::LostSlot << "file holds 1 slots, expected 2";
}

void TestCrashConsistency::checkerFindsDamage() {
    QFETCH(Damage, damage);
    QFETCH(QString, fault);
    Folder folder;
    const std::vector<JournalEntry> journal{
        {"add", 0, {1, 2}, true, true}, {"add", 1, {3, 4}, true, true}, {"upd", 1, {3, 5}, true, true}};
    for (const JournalEntry& entry : journal) {
        applyEntry(folder.path, entry);
    }
    doDamage(folder.path, damage);
    CrashModel model(folder.path);
    const QStringList faults = model.checkAfterKill(journal);
    if (fault.isEmpty()) {
        QCOMPARE(faults, QStringList());
    } else {
        // The failure message lists every fault found, so a wrongly worded report can be seen next
        // to the expected text.
        QVERIFY2(!faults.filter(fault).isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

void TestCrashConsistency::checkerAcceptsEitherSideOfAnInterruptedOperation_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("done");
    for (const char* op : {"upd", "del"}) {
        // Four rows: an update and a delete, each found either not applied or applied.
        QTest::addRow("%s not done", op) << QString::fromLatin1(op) << false;
        QTest::addRow("%s done", op) << QString::fromLatin1(op) << true;
    }
}

void TestCrashConsistency::checkerAcceptsEitherSideOfAnInterruptedOperation() {
    QFETCH(QString, op);
    QFETCH(bool, done);
    Folder folder;
    // The second entry is the interrupted one: it reaches the folder only when done is true, and
    // the check must accept both outcomes.
    std::vector<JournalEntry> journal{{"add", 0, {1, 2}, true, true}, {op.toStdString(), 0, {1, 3}, false, false}};
    applyEntry(folder.path, journal[0]);
    if (done) {
        applyEntry(folder.path, journal[1]);
    }
    CrashModel model(folder.path);
    QCOMPARE(model.checkAfterKill(journal), QStringList());
    // The interrupted operation is settled by what was found: it must not be accepted twice.
    journal.pop_back();
    // No journal handed to the model records this change to c1v9, so the same model, checked with
    // an empty journal, must report it.
    applyEntry(folder.path, JournalEntry{"upd", 0, {1, 9}, false, true});
    QVERIFY(!model.checkAfterKill({}).isEmpty());
}

void TestCrashConsistency::survivesRandomKills() {
    const int kills = setting("RELIABILITY_KILLS", 1000);
    const int longestWaitMs = setting("RELIABILITY_KILL_MS", 15);
    Folder folder;
    CrashModel model(folder.path);
    // Seeded from the global generator, so each test run differs; every driver start draws its own
    // seed from this engine.
    std::mt19937 random(QRandomGenerator::global()->generate());
    int survived = 0;
    int operationsDone = 0;
    QStringList faults;
    int tornRecords = 0;  // the kernel stops a write between two pages when a kill is pending
    int orphanPhotos = 0; // a delete killed between freeing the record and removing the photo
    for (int kill = 0; kill < kills; ++kill) {
        QProcess driver;
        QVERIFY2(startDriver(driver, folder.dir.path(), random(), model.nextNumber()),
                 qPrintable(driver.readAllStandardError()));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, longestWaitMs * 1000)(random)));
        driver.kill();
        QVERIFY(driver.waitForFinished(30000));
        // A driver that ended on its own before the kill gives NormalExit here and fails the test.
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit); // killed, not ended by an error of its own
        std::vector<JournalEntry> journal;
        QVERIFY(CrashModel::parseJournal(QString::fromLatin1(driver.readAllStandardOutput()), journal));
        operationsDone += static_cast<int>(journal.size());
        // What a user meets is the folder as the next program start opens it, journal finished.
        openAsTheNextProgramWould(folder.path);
        QStringList found = model.checkAfterKill(journal);
        if (!found.isEmpty()) {
            // Only the last line of a run's faults gets the kill number and the journal, which is
            // enough to tell the runs apart in the final message.
            found.last() += QStringLiteral(" [kill %1, journal: %2]").arg(kill).arg(describe(journal));
        }
        survived += found.isEmpty() ? 1 : 0;
        tornRecords += static_cast<int>(found.filter(kTornRecord).size());
        orphanPhotos += static_cast<int>(found.filter(kOrphanPhoto).size());
        faults << found;
    }
    qInfo("kills survived: %d / %d; operations started: %d; torn records: %d; photos left to the wrong "
          "contact: %d; leftover temporary photo files: %d",
          survived, kills, operationsDone, tornRecords, orphanPhotos, model.temporaryFiles());
    // At most the first 20 faults are printed.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crashconsistency.moc"
