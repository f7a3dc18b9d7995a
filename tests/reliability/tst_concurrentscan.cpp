#include "ContactTags.h"

#include "BirthdayScan.h"
#include "ContactFile.h"
#include "FirstStart.h"
#include "ProgramFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace reliability;

namespace {

constexpr std::int32_t kSlots = 16;

int Setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A record is whole when every byte is the one its tag gives; a torn read mixes two versions.
bool IsWhole(const contacts::TZapis& zapis, std::int32_t slot) {
    const auto tag = TagOfRecord(zapis);
    return tag && tag->contact == static_cast<std::uint32_t>(slot) && zapis == TaggedRecord(*tag, slot);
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
    bool WaitUntilWriting() {
        while (!process_.peek(process_.bytesAvailable()).contains("R\n")) {
            if (!process_.waitForReadyRead(30000)) {
                return false;
            }
        }
        return true;
    }
    bool Running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

struct Folder {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString();
    Folder() {
        contacts::CreateMissingFiles(path);
        contacts::ContactFile file(contacts::BasePath(path));
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            file.Write(TaggedRecord({static_cast<std::uint32_t>(slot), 1}, slot));
        }
    }
};

} // namespace

class TestConcurrentScan : public QObject {
    Q_OBJECT

private slots:
    void scanNeverSeesATornRecord();
    void tornRecordIsRecognised_data();
    void tornRecordIsRecognised();
};

// The tracker's scan reads the file in large locked batches while the address book rewrites records
// in another process at full speed.
void TestConcurrentScan::scanNeverSeesATornRecord() {
    const int passes = Setting("RELIABILITY_SCAN_PASSES", 3000);
    Folder folder;
    Writer writer(folder.dir.path());
    QVERIFY(writer.WaitUntilWriting());
    long long read = 0;
    long long torn = 0;
    for (int pass = 0; pass < passes; ++pass) {
        contacts::ContactFile file(contacts::BasePath(folder.path));
        std::int32_t slot = 0;
        for (auto batch = file.ReadMany(256); !batch.empty(); batch = file.ReadMany(256)) {
            for (const contacts::TZapis& zapis : batch) {
                torn += IsWhole(zapis, slot++) ? 0 : 1;
                ++read;
            }
        }
        file.Close();
        // The scan itself over the same file: it must get through every pass without an error.
        tracker::CollectBirthdays(*std::make_unique<contacts::ContactFile>(contacts::BasePath(folder.path)),
                                  QDate(2026, 3, 10));
    }
    QVERIFY(writer.Running());
    qInfo("records read: %lld, torn: %lld", read, torn);
    QCOMPARE(read, static_cast<long long>(passes) * kSlots);
    QCOMPARE(torn, 0LL);
}

// The judgement the check above rests on: a record made of two versions of its slot, cut at any of
// these places (the last bytes, Deleted and Nomer, are the same in both), is never taken for a whole one, nor is a
// version read from another slot.
void TestConcurrentScan::tornRecordIsRecognised_data() {
    QTest::addColumn<int>("cut");
    for (int cut : {1, 151, 160, 300, 416, 500}) {
        QTest::addRow("cut at %d", cut) << cut;
    }
}

void TestConcurrentScan::tornRecordIsRecognised() {
    QFETCH(int, cut);
    const contacts::ZapisBytes older = contacts::EncodeZapis(TaggedRecord({3, 10}, 3));
    contacts::ZapisBytes mixed = contacts::EncodeZapis(TaggedRecord({3, 11}, 3));
    std::copy(older.begin() + cut, older.end(), mixed.begin() + cut);
    QVERIFY(IsWhole(contacts::DecodeZapis(older), 3));
    QVERIFY(!IsWhole(contacts::DecodeZapis(mixed), 3));
    QVERIFY(!IsWhole(contacts::DecodeZapis(older), 4));
}

QTEST_GUILESS_MAIN(TestConcurrentScan)
#include "tst_concurrentscan.moc"
