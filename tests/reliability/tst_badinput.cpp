/*
 * Feeds the store and the photo import inputs that normal use never produces, and checks that each
 * one is read or refused without a crash. Helpers build contact files from encoded records, read
 * the list back as "name@slot" strings and run the birthday scan on a fixed clock. Each
 * data-driven row writes its bytes into a temporary folder and compares the list, the scan text
 * and the file bytes with what it expects. Other tests cover a missing, truncated, oversized or
 * read-only file, names outside the code page, a plain file where the photo folder should be, and
 * hostile picture files.
 */
#include "FakeClock.h"
#include "FakePrograms.h"

#include "BirthdayScan.h"
#include "Clock.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "DateNumber.h"
#include "DecoderSetup.h"
#include "FirstStart.h"
#include "IoError.h"
#include "PhotoImporter.h"
#include "PhotoPipeline.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

using Records = std::vector<contacts::ContactRecord>;

contacts::ContactRecord named(const QByteArray& fio, std::int32_t nomer, double date = 31213.0) {
    contacts::ContactRecord storedRecord;
    storedRecord.FIO = fio.toStdString();
    storedRecord.Nomer = nomer;
    storedRecord.DataRojd = date;
    return storedRecord;
}

QByteArray bytesOf(const Records& records) {
    QByteArray bytes;
    for (const contacts::ContactRecord& storedRecord : records) {
        // Records are encoded one after another, so the record at position i lands in slot i.
        const contacts::RecordImage one = contacts::encodeRecord(storedRecord);
        bytes.append(reinterpret_cast<const char*>(one.data()), static_cast<qsizetype>(one.size()));
    }
    return bytes;
}

void writeFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    // QVERIFY returns from this helper only, so the calling test goes on after a failed open.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // Returns empty bytes when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The list as loading shows it: name bytes (Latin-1 view) and slot, in file order.
QStringList loadList(const std::string& folder) {
    QStringList list;
    contacts::ContactFile file(contacts::basePath(folder));
    store::readLiveRecords(
        file, [](int) {},
        [&list](store::ListedRecord record) {
            // A record named "A" in slot 0 appears as "A@0"; the Latin-1 view turns each stored
            // byte into one character.
            list << QString::fromLatin1(record.fio) + QLatin1Char('@') + QString::number(record.slot);
        });
    return list;
}

// Born on 10 March; the scan runs on 10 March 2026. A function, not a constant: the date conversion
// needs its own constants, which another file's static initialisation must not run ahead of.
double bornToday() {
    return contacts::dateNumberFromCivil({1980, 3, 10});
}

QString scanText(const std::string& folder) {
    QPlainTextEdit area;
    // The preset text shows whether the scan replaced the area's contents or left them alone, as
    // it does for a missing file.
    area.setPlainText(QStringLiteral("earlier"));
    tracker::scanBirthdays(area, folder, platform::FakeClock(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 5))));
    // simplified collapses whitespace, so two announcements compare as one line joined by single
    // spaces.
    return area.toPlainText().simplified();
}

QByteArray bmpHeader(std::int32_t width, std::int32_t height) {
    QByteArray bytes(54, '\0');
    // Writes the value little-endian, which is how the bitmap format stores its fields.
    auto put32 = [&bytes](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The fields are: total size (54 header bytes plus 64 data bytes), the offset of the pixel
    // data, a 40-byte info header, the width and height, one plane, and 24 bits per pixel.
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    // Example: 30000 × 30000 pixels at 24 bits claims about 2.7 GB, while only 64 bytes follow the
    // header.
    return bytes + QByteArray(64, '\x55');
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { photoimport::initializePhotoDecoder(); }
    void contactFiles_data();
    void contactFiles();
    void missingFileIsNeitherCreatedNorReported();
    void truncatedFileAppendsOverItsTail();
    void oversizedFileLoadsEveryWholeSlot();
    void readOnlyFileIsRefused();
    void textOutsideTheCodePage_data();
    void textOutsideTheCodePage();
    void photosThatIsAFile();
    void hostilePictures_data();
    void hostilePictures();
};

void TestBadInput::contactFiles_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("scan");

    QTest::newRow("empty file") << QByteArray() << QStringList() << QString();
    QByteArray tooLong = bytesOf({named("Long", 0, bornToday())});
    tooLong[0] = static_cast<char>(255); // above the capacity of 150
    // The 150 bytes after the length are all 'x', so the expected list and scan text show the name
    // cut to exactly 150 characters.
    tooLong.replace(1, 150, QByteArray(150, 'x'));
    QTest::newRow("length byte above capacity") << tooLong << QStringList{QString(150, QLatin1Char('x')) + "@0"}
                                                << "Сегодня день рождения у " + QString(150, QLatin1Char('x')) + ".";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Dates that are not real calendar days are still listed, but the scan announces none of them.
    QTest::newRow("dates that are not numbers")
        << bytesOf({named("Nan", 0, nan), named("Inf", 1, inf), named("Huge", 2, 1e300), named("Neg", 3, -1e18)})
        << QStringList{"Nan@0", "Inf@1", "Huge@2", "Neg@3"} << QString();
    // The listed slot comes from the file position, not from Nomer: -5 is listed at slot 0 and
    // 2147483647 at slot 1, and both are still announced.
    QTest::newRow("Nomer out of range or negative")
        << bytesOf({named("Minus", -5, bornToday()), named("Far", 2147483647, bornToday())})
        << QStringList{"Minus@0", "Far@1"} << "Сегодня день рождения у Minus. Сегодня день рождения у Far.";
    QTest::newRow("name of blanks or punctuation") << bytesOf({named("   ", 0), named("!?.,;", 1), named("", 2)})
                                                   << QStringList{"   @0", "!?.,;@1", "@2"} << QString();
    contacts::ContactRecord odd = named("Odd", 1);
    odd.Deleted = 2;
    // A Deleted byte of 2 hides the record just like a free slot, so only "Live@0" is listed.
    QTest::newRow("Deleted byte neither 0 nor 1")
        << bytesOf({named("Live", 0), odd, contacts::freeSlotRecord()}) << QStringList{"Live@0"} << QString();
}

// Whatever the file holds, loading lists what it can and the tracker's scan announces only real dates;
// neither crashes nor changes the file.
void TestBadInput::contactFiles() {
    QFETCH(QByteArray, base);
    QFETCH(QStringList, list);
    QFETCH(QString, scan);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeFile(contacts::basePath(folder), base);
    QCOMPARE(loadList(folder), list);
    QCOMPARE(scanText(folder), scan);
    QFile file(QString::fromStdString(contacts::basePath(folder)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // This last comparison shows that neither loading nor scanning wrote to the file.
    QCOMPARE(file.readAll(), base);
}

void TestBadInput::missingFileIsNeitherCreatedNorReported() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QCOMPARE(scanText(folder), QStringLiteral("earlier")); // the scan leaves the earlier text
    // The constructor throws instead of creating the file, as the next check confirms.
    QVERIFY_THROWS_EXCEPTION(contacts::IoError, contacts::ContactFile(contacts::basePath(folder)));
    QVERIFY(!contacts::fileExists(contacts::basePath(folder)));
}

// 1460 bytes hold two slots; the 4 bytes after them are never read and the next add writes over them.
void TestBadInput::truncatedFileAppendsOverItsTail() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Two records of 728 bytes plus 4 stray bytes make 1460 bytes.
    writeFile(contacts::basePath(folder), bytesOf({named("A", 0), named("B", 1)}) + QByteArray(4, '\x7f'));
    QCOMPARE(loadList(folder), (QStringList{"A@0", "B@1"}));
    contacts::ContactFile file(contacts::basePath(folder));
    // The new record goes to slot 2 at offset 1456, over the stray bytes, so the file ends at 3 ×
    // 728 = 2184 bytes rather than 2188.
    QCOMPARE(store::writeNewRecord(file, named("C", 0)), 2);
    file.close();
    QCOMPARE(QFileInfo(QString::fromStdString(contacts::basePath(folder))).size(), 3 * 728);
    QCOMPARE(loadList(folder), (QStringList{"A@0", "B@1", "C@2"}));
}

// A file of 20,000 zero slots (as a damaged disk might give) is 20,000 contacts without names: all are
// listed, the scan finds no birthday, and an add appends after them.
void TestBadInput::oversizedFileLoadsEveryWholeSlot() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string base = contacts::basePath(folder);
    writeFile(base, QByteArray());
    // truncate pads the empty file with zero bytes up to 20000 × 728 + 100; the last 100 bytes
    // form no whole slot and are not listed.
    QVERIFY(::truncate(base.c_str(), 20000 * 728 + 100) == 0);
    QCOMPARE(loadList(folder).size(), 20000);
    QCOMPARE(scanText(folder), QString());
    contacts::ContactFile file(base);
    // A zero Deleted byte counts as live, so there is no free slot to reuse and the add appends at
    // slot 20000.
    QCOMPARE(store::writeNewRecord(file, named("Last", 0)), 20000);
}

// Root may write anything, so where the tests run as root the open is made as user nobody.
void TestBadInput::readOnlyFileIsRefused() {
    QTemporaryDir dir;
    // The owner has full rights and others may read and enter, so user nobody can reach the file.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    const std::string base = contacts::basePath(dir.path().toStdString());
    const QByteArray book = bytesOf({named("A", 0)});
    writeFile(base, book);
    // The file is read-only for its owner and for others, so opening it for writing is refused
    // with EACCES.
    QVERIFY(QFile::setPermissions(QString::fromStdString(base), QFile::ReadOwner | QFile::ReadOther));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        QCOMPARE(::seteuid(65534), 0);
    }
    int errorNumber = 0;
    try {
        contacts::ContactFile file(base);
    } catch (const contacts::IoError& error) {
        errorNumber = error.errorNumber();
    }
    // The effective user is restored before any comparison, because a failing QCOMPARE returns at
    // once and would leave the later tests running as nobody.
    if (asRoot) {
        QCOMPARE(::seteuid(0), 0);
    }
    QCOMPARE(errorNumber, EACCES);
    QCOMPARE(fileBytes(base), book);
}

void TestBadInput::textOutsideTheCodePage_data() {
    QTest::addColumn<QString>("fio");
    QTest::addColumn<bool>("refused");
    // Every character in this row has a place in the code page, so the round trip through a record
    // gives back the same text.
    QTest::newRow("Cyrillic, Ё, № and €") << QStringLiteral("Ёжиков № 1 €") << false;
    QTest::newRow("Greek") << QStringLiteral("Ωμέγα") << true;
    QTest::newRow("emoji") << QStringLiteral("Иван 🙂") << true;
    QTest::newRow("Chinese") << QStringLiteral("王") << true;
}

// A character the file cannot hold is refused, never stored as a substitute.
void TestBadInput::textOutsideTheCodePage() {
    QFETCH(QString, fio);
    QFETCH(bool, refused);
    store::ContactValues values;
    values.fio = fio;
    values.dataRojd = QDate(1980, 1, 1);
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(contacts::Cp1251Error, store::recordFromValues(values));
    } else {
        QCOMPARE(store::valuesFromRecord(store::recordFromValues(values)).fio, fio);
    }
}

// A file named "Photos": first start leaves it alone, a contact is still added (its record written)
// with the photo refused by an error, and reading or removing a photo is quiet.
void TestBadInput::photosThatIsAFile() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeFile(contacts::photosPath(folder), "not a folder");
    // The contact and settings files are still created even though a plain file holds the photo
    // path.
    contacts::createMissingFiles(folder);
    QVERIFY(contacts::fileExists(contacts::basePath(folder)));
    QVERIFY(contacts::fileExists(contacts::settingPath(folder)));
    contacts::ContactFile file(contacts::basePath(folder));
    QCOMPARE(store::writeNewRecord(file, named("A", 0)), 0);
    QImage image(4, 4, QImage::Format_RGB888);
    image.fill(Qt::red);
    QVERIFY_THROWS_EXCEPTION(contacts::IoError,
                             store::storePhoto(folder, 0, picture::Picture{picture::PictureKind::Jpeg, image}));
    file.close();
    // A photo that cannot exist loads as empty and its removal throws nothing; the record written
    // earlier is still listed.
    QCOMPARE(store::loadPhoto(folder, 0).has_value(), false);
    store::removePhoto(folder, 0);
    QCOMPARE(loadList(folder), QStringList{"A@0"});
    QFile photos(QString::fromStdString(contacts::photosPath(folder)));
    QVERIFY(photos.open(QIODevice::ReadOnly));
    // The plain file keeps its bytes through all of these steps.
    QCOMPARE(photos.readAll(), QByteArray("not a folder"));
}

void TestBadInput::hostilePictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("30000 x 30000 bitmap") << "huge.bmp" << bmpHeader(30000, 30000);
    QTest::newRow("30000 x 1 bitmap") << "wide.bmp" << bmpHeader(30000, 1);
    QTest::newRow("SVG named .png") << "drawing.png" << svgContent();
    QTest::newRow("PostScript named .jpg") << "page.jpg" << postScriptContent();
    QTest::newRow("PostScript named .tif") << "page.tif" << postScriptContent();
    // This row passes the marker path to mslContent, and the test later checks that no such file
    // appeared.
    QTest::newRow("MSL named .gif") << "script.gif" << mslContent(QStringLiteral("/tmp/vellumar-msl-marker"));
    QTest::newRow("empty .png") << "empty.png" << QByteArray();
    QTest::newRow("PNG signature only") << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

// Refused with an error for the user; no program is started, nothing is allocated beyond the limits.
void TestBadInput::hostilePictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // FakePrograms reports whether anything tried to start a program while it exists.
    FakePrograms programs;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path.toStdString(), content);
    bool refused = false;
    try {
        photoimport::importPhotoFile(path);
    } catch (const std::exception& error) {
        // A refusal counts only when it carries a non-empty message, which is the text the user
        // would see.
        refused = QString::fromUtf8(error.what()).size() > 0;
    }
    QVERIFY(refused);
    QVERIFY(!programs.anyStarted());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/vellumar-msl-marker")));
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
