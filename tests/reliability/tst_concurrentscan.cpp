#include "ContactTags.h"

#include "BirthdayScan.h"
#include "ContactFile.h"
#include "FirstStart.h"
#include "ProgramFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace reliability;

namespace {

constexpr std::int32_t kSlots = 16;

int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A record is whole when every byte is the one its tag gives; a torn read mixes two versions.
bool isWhole(const contacts::ContactRecord& storedRecord, std::int32_t slot) {
    const auto tag = tagOfRecord(storedRecord);
    return tag && tag->contact == static_cast<std::uint32_t>(slot) && storedRecord == taggedRecord(*tag, slot);
}

class Writer {
public:
    explicit Writer(const QString& folder) {
        process_.start(QStringLiteral(CRASH_DRIVER),
                       {QStringLiteral("rewrite"), folder, QString::number(kSlots), QStringLiteral("1")});
    }
    ~Writer() {
        process_.kill();
        process_.waitForFinished(30000);
    }
    bool waitUntilWriting() {
        while (!process_.peek(process_.bytesAvailable()).contains("R\n")) {
            if (!process_.waitForReadyRead(30000)) {
                return false;
            }
        }
        return true;
    }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// Where a record write is cut in two: a 728-byte write that crosses a page boundary reaches the page
// cache in two copies, and a reader that does not wait for the writer's lock can see one without the other.
constexpr std::size_t kCut = 364;

// Rewrites the slots over and over from a thread of its own, each write under the exclusive slot lock
// the address book takes, in two halves with a pause between them, and unlocked for a moment after
// each write: a reader that honours the lock never meets half a record, one that does not meets many.
class SlowWriter {
public:
    explicit SlowWriter(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), thread_([this] { run(); }) {}
    ~SlowWriter() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    long long writes() const { return writes_; }

private:
    void run() {
        for (std::uint32_t version = 2; !stop_; ++version) {
            for (std::int32_t slot = 0; slot < kSlots && !stop_; ++slot) {
                write(slot, contacts::encodeRecord(taggedRecord({static_cast<std::uint32_t>(slot), version}, slot)));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }

    void write(std::int32_t slot, const contacts::RecordImage& bytes) {
        const off_t offset = static_cast<off_t>(slot) * static_cast<off_t>(contacts::kRecordSize);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = offset;
        lock.l_len = static_cast<off_t>(contacts::kRecordSize);
        if (fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
            return;
        }
        bool whole = pwrite(fd_, bytes.data(), kCut, offset) == static_cast<ssize_t>(kCut);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        whole = whole && pwrite(fd_, bytes.data() + kCut, bytes.size() - kCut, offset + static_cast<off_t>(kCut)) ==
                             static_cast<ssize_t>(bytes.size() - kCut);
        lock.l_type = F_UNLCK;
        fcntl(fd_, F_OFD_SETLK, &lock);
        writes_ += whole ? 1 : 0;
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> writes_{0};
    std::thread thread_;
};

// Every slot of one pass, read as the tracker's scan reads them; counts the slots read and the torn ones.
void readPass(const std::string& folder, long long& read, long long& torn) {
    contacts::ContactFile file(contacts::basePath(folder));
    std::int32_t slot = 0;
    tracker::readEverySlot(file, [&](tracker::SlotBytes bytes) {
        torn += isWhole(contacts::decodeRecord(bytes), slot++) ? 0 : 1;
        ++read;
    });
    file.close();
}

struct Folder {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString();
    Folder() {
        contacts::createMissingFiles(path);
        contacts::ContactFile file(contacts::basePath(path));
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            file.write(taggedRecord({static_cast<std::uint32_t>(slot), 1}, slot));
        }
    }
};

} // namespace

class TestConcurrentScan : public QObject {
    Q_OBJECT

private slots:
    void scanNeverSeesATornRecord();
    void scanWaitsForAWriteInProgress();
    void tornRecordIsRecognised_data();
    void tornRecordIsRecognised();
};

// The tracker's scan reads the file in large locked batches while the address book rewrites records
// in another process at full speed. The slots are read by the very function the scan reads them with.
void TestConcurrentScan::scanNeverSeesATornRecord() {
    const int passes = setting("RELIABILITY_SCAN_PASSES", 3000);
    Folder folder;
    Writer writer(folder.dir.path());
    QVERIFY(writer.waitUntilWriting());
    long long read = 0;
    long long torn = 0;
    for (int pass = 0; pass < passes; ++pass) {
        readPass(folder.path, read, torn);
        // The scan itself over the same file: it must get through every pass without an error.
        tracker::collectBirthdays(*std::make_unique<contacts::ContactFile>(contacts::basePath(folder.path)),
                                  QDate(2026, 3, 10));
    }
    QVERIFY(writer.running());
    qInfo("records read: %lld, torn: %lld", read, torn);
    QCOMPARE(read, static_cast<long long>(passes) * kSlots);
    QCOMPARE(torn, 0LL);
}

// The same read against writes that each leave half a record in the slot for a while: only the slot
// locks keep the scan from reading such a half.
void TestConcurrentScan::scanWaitsForAWriteInProgress() {
    const int passes = setting("RELIABILITY_SCAN_PASSES", 3000);
    Folder folder;
    SlowWriter writer(contacts::basePath(folder.path));
    long long read = 0;
    long long torn = 0;
    // The scan goes on until the writer, too, has had its share of the machine: on a loaded machine the
    // given passes can end before the writer ran much.
    const long long wantedWrites = passes / 10;
    const long long mostPasses = 100LL * passes;
    long long done = 0;
    for (; done < passes || (writer.writes() <= wantedWrites && done < mostPasses); ++done) {
        readPass(folder.path, read, torn);
    }
    qInfo("records read: %lld, torn: %lld, while %lld records were written", read, torn, writer.writes());
    QVERIFY(writer.writes() > wantedWrites);
    QCOMPARE(read, done * kSlots);
    QCOMPARE(torn, 0LL);
}

// The judgement the checks above rest on: a record made of two versions of its slot, cut at any of
// these places (the last bytes, Deleted and Nomer, are the same in both), is never taken for a whole one, nor is a
// version read from another slot.
void TestConcurrentScan::tornRecordIsRecognised_data() {
    QTest::addColumn<int>("cut");
    for (int cut : {1, 151, 160, 300, static_cast<int>(kCut), 416, 500}) {
        QTest::addRow("cut at %d", cut) << cut;
    }
}

void TestConcurrentScan::tornRecordIsRecognised() {
    QFETCH(int, cut);
    const contacts::RecordImage older = contacts::encodeRecord(taggedRecord({3, 10}, 3));
    contacts::RecordImage mixed = contacts::encodeRecord(taggedRecord({3, 11}, 3));
    std::copy(older.begin() + cut, older.end(), mixed.begin() + cut);
    QVERIFY(isWhole(contacts::decodeRecord(older), 3));
    QVERIFY(!isWhole(contacts::decodeRecord(mixed), 3));
    QVERIFY(!isWhole(contacts::decodeRecord(older), 4));
}

QTEST_GUILESS_MAIN(TestConcurrentScan)
#include "tst_concurrentscan.moc"
