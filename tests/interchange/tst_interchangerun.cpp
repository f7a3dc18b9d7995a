/*
 * Runs vCard and CSV import and export on real book folders in temporary directories. Imports go
 * through importVCardFiles with one photo importer built in initTestCase. Results are read back
 * through the store's slot loader and the fixture's slot readers. The ImportHooks callbacks let
 * each test record progress, listed slots and duplicates, and ask for cancellation at a chosen
 * card. Export tests compare the written file byte for byte with what the per-record writers give,
 * and check that a failed export leaves an existing file as it was. The helpers at the top build
 * hostile input, including a PNG put together chunk by chunk with zlib.
 */
#include "BookFixture.h"
#include "ContactStore.h"
#include "CsvWriter.h"
#include "DecoderSetup.h"
#include "ExportRun.h"
#include "FirstStart.h"
#include "ImportRun.h"
#include "MagickPhotoImporter.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "TextRules.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <zlib.h>

using namespace interchange;

namespace {

// Every export gets this fixed UTC time. Revision stamps, and so file bytes, are then the same
// between two exports, which the byte comparisons below rely on.
const QDateTime kRevised(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// An empty book as the program's first start leaves it.
std::string freshBook(const QTemporaryDir& folder) {
    // The store functions take the folder as a std::string.
    const std::string book = folder.path().toStdString();
    contacts::createMissingFiles(book);
    return book;
}

QString sample(const QString& name) {
    // The macro expands to a string literal, which the compiler joins with "/vcard/" before
    // QStringLiteral sees it.
    return QStringLiteral(VELLUMAR_TEST_DATA "/vcard/") + name;
}

// Returns an empty list without reading when no book exists. Otherwise it keeps each record
// loadList reports, in that order, reread whole from its slot in the base file. The size and
// progress callbacks are ignored.
std::vector<contacts::ContactRecord> liveRecords(const std::string& folder) {
    std::vector<contacts::ContactRecord> records;
    if (!store::bookExists(folder)) {
        return records;
    }
    store::loadList(
        folder, [](std::size_t) {}, [](int) {},
        [&](store::ListedRecord listed) {
            records.push_back(fixture::slotRecord(QString::fromStdString(contacts::basePath(folder)), listed.slot));
        });
    return records;
}

QStringList names(const std::vector<contacts::ContactRecord>& records) {
    QStringList list;
    for (const auto& record : records) {
        // The stored FIO is raw bytes; fromBytes turns it back into a QString for comparison.
        list.append(store::fromBytes(record.FIO));
    }
    return list;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing export compares equal to an empty
    // QByteArray.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY returns only from this helper. A failed open marks the test failed, but the caller
    // goes on running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    // A PNG chunk is a big-endian length of the data alone, then the four-letter type, the data,
    // and a CRC over type plus data. For example, IEND with no data makes 12 bytes: a zero length,
    // "IEND" and its CRC.
    const quint32 length = qToBigEndian(static_cast<quint32>(data.size()));
    chunk.append(reinterpret_cast<const char*>(&length), 4);
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    const quint32 crc = qToBigEndian(static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    chunk.append(reinterpret_cast<const char*>(&crc), 4);
    return chunk;
}

// A PNG of 40,000 x 40,000 grey pixels in a few hundred kilobytes: a decompression bomb.
QByteArray bombPng() {
    // Width and height are the same four big-endian bytes, appended twice: 40,000 by 40,000, or
    // 1.6 billion pixels, for a decoder that trusts the header.
    const quint32 side = 40000;
    QByteArray header;
    const quint32 width = qToBigEndian(side);
    header.append(reinterpret_cast<const char*>(&width), 4);
    header.append(reinterpret_cast<const char*>(&width), 4);
    header.append("\x08\x00\x00\x00\x00", 5);
    // Each PNG scanline starts with a filter byte, hence side + 1 bytes per row. 64 rows of zeros
    // make 2,560,064 bytes, and zeros compress to a small part of that.
    const QByteArray raw(static_cast<qsizetype>(side + 1) * 64, '\0'); // 64 rows suffice to make it big
    // compressBound gives the largest size compress can need, so the call cannot run out of room.
    // truncate then cuts the buffer to the length compress reports.
    QByteArray compressed(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf size = static_cast<uLongf>(compressed.size());
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             static_cast<uLong>(raw.size()));
    compressed.truncate(static_cast<qsizetype>(size));
    // The eight-byte PNG signature, then header, image data and end chunk, in the order a PNG
    // reader expects them.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", {});
}

// Builds one vCard 3 card whose PHOTO value is the given bytes, base64-encoded inline
// (ENCODING=b). It is used to feed a non-picture and the bomb through the importer.
QByteArray cardWithPhoto(const QString& name, const QByteArray& photo) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name.toUtf8() + "\r\nPHOTO;ENCODING=b;TYPE=PNG:" + photo.toBase64() +
           "\r\nEND:VCARD\r\n";
}

} // namespace

class InterchangeRunTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test. import hands it on as a raw pointer,
    // so it must outlive each import call.
    std::unique_ptr<picture::PhotoImporter> photos_;

    // Every test imports through here, so each one gets the same photo importer.
    ImportSummary import(const std::string& folder, const QStringList& files, ImportHooks hooks = {}) {
        return importVCardFiles(folder, files, photos_.get(), hooks);
    }

private slots:
    void initTestCase() {
        // The decoder is set up before the importer is created from it.
        photoimport::initializePhotoDecoder();
        photos_ = photoimport::createPhotoImporter();
    }

    // The book has a live slot 0 and a deleted slot 1, so the freed slot is where the first
    // imported card must go.
    void importFillsFreeSlotsFirstAndListsEachContact() {
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        auto freed = fixture::live(QStringLiteral("Удалённый"), 1);
        freed.Deleted = 1;
        fixture::writeBase(QString::fromStdString(contacts::basePath(book)),
                           {fixture::live(QStringLiteral("Старый"), 0), freed});
        // Called after the base is written. The old live contact is still listed afterwards, as
        // the name check below shows.
        contacts::createMissingFiles(book);
        QList<std::int32_t> listed;
        ImportHooks hooks;
        // The listed callback gets the slot each imported contact was written to, in the order
        // written.
        hooks.listed = [&](std::int32_t slot, const std::string&) { listed.append(slot); };
        const ImportSummary summary = import(book, {sample(QStringLiteral("android-2.1.vcf"))}, hooks);
        QCOMPARE(summary.cards, 2);
        QCOMPARE(summary.added, 2);
        QVERIFY2(summary.everythingDone(), qPrintable(summary.text()));
        // The first card reuses freed slot 1 and the second goes to slot 2, after the last slot in
        // the file.
        QCOMPARE(listed, (QList<std::int32_t>{1, 2}));
        QCOMPARE(names(liveRecords(book)),
                 (QStringList{"Старый", "Константинопольский Владимир Александрович", "Smith John"}));
        // The photo went through the editor's fitting: 24 x 32 becomes 75 x 100.
        const auto stored = store::readContact(book, 1);
        QVERIFY(stored && stored->photo);
        QCOMPARE(stored->photo->image.size(), QSize(75, 100));
        QCOMPARE(stored->values.dataRojd, QDate(1985, 6, 15));
        // No birthday at all: the "no date" number.
        const contacts::ContactRecord smith = fixture::slotRecord(QString::fromStdString(contacts::basePath(book)), 2);
        // NaN never equals itself, so the "no date" value is checked with isnan rather than
        // compared.
        QVERIFY(std::isnan(smith.DataRojd));
    }

    void duplicatesAreSkippedAndListed() {
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        fixture::writeBase(QString::fromStdString(contacts::basePath(book)),
                           {fixture::live(QStringLiteral("иванов  пётр"), 0)});
        contacts::createMissingFiles(book);
        ImportHooks hooks;
        // The hook decides what counts as already in the book. Here only the normalized cp1251
        // form of "иванов  пётр", with its two spaces, matches, and "Иванов Пётр" from the sample
        // card is still caught.
        hooks.alreadyInBook = [](const std::string& normalized) {
            return normalized == contacts::normalizeFIO(fixture::cp1251(QStringLiteral("иванов  пётр")));
        };
        const QString twice = folder.filePath(QStringLiteral("twice.vcf"));
        // The two cards differ only in case and a hyphen. The hook knows neither name, yet the
        // second is listed as a duplicate, so cards added earlier in the same run are matched too.
        writeFile(twice, "BEGIN:VCARD\r\nFN:Новая Анна\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:новая-анна\r\nEND:VCARD\r\n");
        const ImportSummary summary = import(book, {sample(QStringLiteral("iphone-3.0.vcf")), twice}, hooks);
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.duplicates, (QStringList{"Иванов Пётр", "новая-анна"}));
        QVERIFY(summary.text().contains(QStringLiteral("Уже есть в книжке, не добавлены (2):")));
        // A birthday without a year keeps the contact and is named.
        QCOMPARE(summary.leftOut.size(), 1);
        QCOMPARE(summary.leftOut.first().contact, QStringLiteral("Петрова Анна Сергеевна"));
        // A left-out birthday is enough to make the run count as not everything done, even with
        // nothing failed.
        QVERIFY(!summary.everythingDone());
    }

    void cancellingKeepsExactlyWhatWasImported() {
        QTemporaryDir folder;
        const std::string book = freshBook(folder);
        QByteArray cards;
        for (int i = 0; i < 10; ++i) {
            cards += "BEGIN:VCARD\r\nFN:Контакт " + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
        }
        const QString file = folder.filePath(QStringLiteral("ten.vcf"));
        writeFile(file, cards);
        int asked = 0;
        ImportHooks hooks;
        // The check runs once per card before storing it. Calls 1 to 4 return false and four cards
        // are stored. Call 5 returns true, so "Контакт 4" and the rest are never written.
        hooks.cancelRequested = [&] { return ++asked > 4; };
        const ImportSummary summary = import(book, {file}, hooks);
        QVERIFY(summary.cancelled);
        QCOMPARE(summary.added, 4);
        QCOMPARE(names(liveRecords(book)), (QStringList{"Контакт 0", "Контакт 1", "Контакт 2", "Контакт 3"}));
        QVERIFY(summary.text().contains(QStringLiteral("Импорт прерван")));
    }

    // The progress counts the cards of every file from the start, and what is wrong in any file is in the
    // summary, in the files' order, even when the user stops at the first card.
    void progressAndProblemsCoverEveryFile() {
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("a.vcf"));
        const QString second = folder.filePath(QStringLiteral("b.vcf"));
        writeFile(first, "BEGIN:VCARD\r\nFN:А1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:А2\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nFN:А3\r\nEND:VCARD\r\n");
        writeFile(second, "BEGIN:VCARD\r\nFN:Б1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Б2\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nFN:Обрыв\r\n");
        const QStringList files{first, second, folder.filePath(QStringLiteral("нет.vcf"))};
        for (const bool stopAtOnce : {false, true}) {
            QTemporaryDir bookFolder;
            const std::string book = freshBook(bookFolder);
            QList<std::pair<int, int>> steps;
            ImportHooks hooks;
            hooks.progress = [&](int done, int total) { steps.append({done, total}); };
            // Once the first progress step has been recorded, every later check returns true. The
            // stopping run therefore stores exactly one card.
            hooks.cancelRequested = [&] { return stopAtOnce && !steps.isEmpty(); };
            const ImportSummary summary = import(book, files, hooks);
            const QList<std::pair<int, int>> expected =
                stopAtOnce ? QList<std::pair<int, int>>{{1, 5}}
                           : QList<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
            QCOMPARE(steps, expected);
            QCOMPARE(summary.added, stopAtOnce ? 1 : 5);
            // The unfinished card and the missing file are both reported even when the run stops
            // after card 1. Every file was read before the first card was stored.
            QCOMPARE(summary.fileProblems.size(), 2);
            QVERIFY2(summary.fileProblems[0].startsWith(QStringLiteral("b.vcf: карточка со строки 7 не закончена")),
                     qPrintable(summary.fileProblems[0]));
            QVERIFY(summary.fileProblems[1].startsWith(QStringLiteral("нет.vcf: файл не открывается")));
        }
    }

    // A phone's export of hundreds of contacts with Cyrillic names and photos: every contact is stored, and
    // each keeps its own photo, also when the import writes them in several batches.
    void phoneExportOfHundredsWithPhotos() {
        QTemporaryDir folder;
        const std::string book = freshBook(folder);
        constexpr int kCards = 300;
        QByteArray cards;
        for (int i = 0; i < kCards; ++i) {
            QImage face(60, 80, QImage::Format_RGB888);
            // Each card's fill has red i % 250 and blue 200 − i % 200. For i = 260 that is red 10
            // and blue 140, so a photo that landed in another slot shows as a wrong colour.
            face.fill(QColor(i % 250, 40, 200 - i % 200));
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            face.save(&buffer, "JPEG", 95);
            const QByteArray name = QStringLiteral("Абрамова Анна %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
            // toPercentEncoding(" ") leaves spaces as they are; replacing '%' with '=' turns the
            // UTF-8 bytes into quoted-printable, such as "=D0=90". The blank line after the base64
            // data ends the encoded photo value, as vCard 2.1 writers do.
            cards += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" +
                     name.toPercentEncoding(" ").replace('%', '=') + ";;;;\r\nTEL;CELL:+7 900 " +
                     QByteArray::number(1000000 + i) + "\r\nPHOTO;ENCODING=BASE64;JPEG:" + jpeg.toBase64() +
                     "\r\n\r\nEND:VCARD\r\n";
        }
        const QString file = folder.filePath(QStringLiteral("phone.vcf"));
        writeFile(file, cards);
        QMap<QString, std::int32_t> listedSlots;
        ImportHooks hooks;
        // Maps each stored name to its slot, so every photo is read from the slot of its own
        // contact.
        hooks.listed = [&](std::int32_t slot, const std::string& fio) {
            listedSlots.insert(store::fromBytes(fio), slot);
        };
        const ImportSummary summary = import(book, {file}, hooks);
        QVERIFY2(summary.everythingDone(), qPrintable(summary.text()));
        QCOMPARE(summary.added, kCards);
        QCOMPARE(listedSlots.size(), kCards);
        for (int i = 0; i < kCards; ++i) {
            const QString name = QStringLiteral("Абрамова Анна %1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY2(listedSlots.contains(name), qPrintable(name));
            const std::optional<store::StoredContact> stored = store::readContact(book, listedSlots.value(name));
            QVERIFY(stored && stored->photo);
            QCOMPARE(stored->values.fio, name);
            const QColor centre = stored->photo->image.pixelColor(stored->photo->image.rect().center());
            // JPEG is lossy, so the centre pixel only has to lie within 12 of the fill in red and
            // blue.
            QVERIFY2(std::abs(centre.red() - i % 250) <= 12 && std::abs(centre.blue() - (200 - i % 200)) <= 12,
                     qPrintable(QStringLiteral("%1: %2").arg(name, centre.name())));
        }
    }

    void hostileFilesWriteNothingHalf_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("photoNamed");
        // The explicit length of 14 is needed because the literal holds NUL bytes, which would end
        // a plain C string early.
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe garbage\x00\x00", 14) << QStringList{} << false;
        // The first card is complete and must be stored; the cut-off second card must not be.
        QTest::newRow("truncated") << QByteArray("BEGIN:VCARD\r\nFN:Целый\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Обрыв")
                                   << QStringList{"Целый"} << false;
        // The contact is kept without a photo, and the summary has to mention the photo.
        QTest::newRow("photo that is no picture")
            << cardWithPhoto(QStringLiteral("Без фото"), "not a picture at all") << QStringList{"Без фото"} << true;
        QTest::newRow("decompression bomb")
            << cardWithPhoto(QStringLiteral("Бомба"), bombPng()) << QStringList{"Бомба"} << true;
    }

    void hostileFilesWriteNothingHalf() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, stored);
        QFETCH(bool, photoNamed);
        QTemporaryDir folder;
        const std::string book = freshBook(folder);
        const QString file = folder.filePath(QStringLiteral("in.vcf"));
        writeFile(file, bytes);
        const ImportSummary summary = import(book, {file});
        QCOMPARE(names(liveRecords(book)), stored);
        QVERIFY(!summary.everythingDone());
        QVERIFY(!summary.text().isEmpty());
        QCOMPARE(summary.text().contains(QStringLiteral("Фотография")), photoNamed);
        if (photoNamed) {
            // A refused photo leaves no photo file for the contact's slot 0.
            QVERIFY(!contacts::fileExists(contacts::photoPath(book, 0)));
        }
    }

    void aFileOfFiftyMegabytesIsReadWhole() {
        QTemporaryDir folder;
        const std::string book = freshBook(folder);
        const QString file = folder.filePath(QStringLiteral("big.vcf"));
        // One card whose note (a field the book has no place for) is 50 MB, folded as phones fold.
        QByteArray note;
        // 52 << 20 is 54,525,952 bytes reserved. Each line is 75 bytes, so 699,051 lines pass 50
        // << 20 = 52,428,800 and give 52,428,825 bytes.
        note.reserve(52 << 20);
        // A CRLF followed by a space is vCard line folding, so the whole note joins back into one
        // value.
        const QByteArray line = "\r\n " + QByteArray(73, 'x');
        while (note.size() < (50 << 20)) {
            note += line;
        }
        writeFile(file, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Большой\r\nNOTE:" + note + "\r\nEND:VCARD\r\n");
        const ImportSummary summary = import(book, {file});
        QVERIFY2(summary.everythingDone(), qPrintable(summary.text()));
        QCOMPARE(names(liveRecords(book)), QStringList{"Большой"});
    }

    void unreadableFileIsNamed() {
        QTemporaryDir folder;
        // No book folder was prepared here; only the file problem is checked.
        const ImportSummary summary = import(folder.path().toStdString(), {folder.filePath(QStringLiteral("нет.vcf"))});
        QCOMPARE(summary.fileProblems.size(), 1);
        QVERIFY(summary.fileProblems.first().startsWith(QStringLiteral("нет.vcf: файл не открывается")));
    }

    void exportThenImportKeepsEveryFieldAndPhotoBytes_data() {
        QTest::addColumn<int>("kind");
        // The kind travels through the data table as an int and is cast back with
        // PictureKind(kind).
        QTest::newRow("stored JPEG") << int(picture::PictureKind::Jpeg);
        QTest::newRow("stored bitmap") << int(picture::PictureKind::Bitmap);
    }

    void exportThenImportKeepsEveryFieldAndPhotoBytes() {
        QFETCH(int, kind);
        QTemporaryDir first;
        QTemporaryDir second;
        const std::string from = freshBook(first);
        const std::string to = freshBook(second);
        store::ContactValues values;
        values.fio = QStringLiteral("Ёлкина Ирина Львовна");
        values.dataRojd = QDate(1961, 4, 12);
        values.adrLines = {QStringLiteral("пр. Гагарина, 1; кв. 2"), QStringLiteral("Калуга")};
        values.mail1 = QStringLiteral("irina@example.ru");
        values.tel1 = QStringLiteral("+7 4842 00-00-00");
        values.tel2 = QStringLiteral("03");
        QImage face(120, 90, QImage::Format_RGB888);
        face.fill(QColor(30, 140, 200));
        const picture::Picture photo{picture::PictureKind(kind), face};
        // A full contact with a photo goes to slot 0, and a bare one with only a name to slot 1.
        store::addContact(from, store::recordFromValues(values), photo, [](std::int32_t) {});
        store::ContactValues bare;
        bare.fio = QStringLiteral("Без всего");
        store::addContact(from, store::recordFromValues(bare), std::nullopt, [](std::int32_t) {});

        const QString vcf = first.filePath(QStringLiteral("book.vcf"));
        // An empty selection exports the whole book.
        const ExportResult exported = exportContacts(from, vcf, ExportFormat::VCard3, {}, kRevised);
        QCOMPARE(exported.written, 2);
        QVERIFY(exported.failure.isEmpty());
        const ImportSummary summary = import(to, {vcf});
        QVERIFY2(summary.everythingDone(), qPrintable(summary.text()));
        const QString fromBase = QString::fromStdString(contacts::basePath(from));
        const QString toBase = QString::fromStdString(contacts::basePath(to));
        // Raw slot bytes are compared, so every stored field, address lines and dates included,
        // must survive export and import unchanged.
        QCOMPARE(fixture::SlotBytes(toBase, 0), fixture::SlotBytes(fromBase, 0));
        QCOMPARE(fixture::SlotBytes(toBase, 1), fixture::SlotBytes(fromBase, 1));
        // The photo came back as the JPEG the card carried, and a second export gives the same card.
        const QString again = second.filePath(QStringLiteral("again.vcf"));
        QCOMPARE(exportContacts(to, again, ExportFormat::VCard3, {}, kRevised).written, 2);
        // Byte-identical only because both exports use kRevised.
        QCOMPARE(fileBytes(again), fileBytes(vcf));
        if (kind == int(picture::PictureKind::Jpeg)) {
            QCOMPARE(fileBytes(QString::fromStdString(contacts::photoPath(to, 0))),
                     fileBytes(QString::fromStdString(contacts::photoPath(from, 0))));
        }
    }

    void exportOfChosenContactsAndCsv() {
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        fixture::writeBase(QString::fromStdString(contacts::basePath(book)),
                           {fixture::live(QStringLiteral("Первый"), 0), fixture::live(QStringLiteral("Второй"), 1),
                            fixture::live(QStringLiteral("Третий"), 2)});
        const QString csv = folder.filePath(QStringLiteral("two.csv"));
        // Slots are chosen as {2, 0}, and the rows come out in that order, not in file order.
        const ExportResult result = exportContacts(book, csv, ExportFormat::Csv, {2, 0}, kRevised);
        QCOMPARE(result.written, 2);
        const QList<QByteArray> lines = fileBytes(csv).split('\n');
        // The header, two rows, and an empty piece after the final newline make four parts.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].startsWith("Третий,15.06.1985,"));
        QVERIFY(lines[2].startsWith("Первый,"));
        // The extension check ignores case: ".VCF" gives vCard 3, and ".txt" gives no format.
        QCOMPARE(formatForPath(QStringLiteral("a.VCF")), std::optional(ExportFormat::VCard3));
        QCOMPARE(formatForPath(QStringLiteral("a.csv")), std::optional(ExportFormat::Csv));
        QVERIFY(!formatForPath(QStringLiteral("a.txt")));
    }

    // The whole book is written from the slots' bytes as read; it must be the cards of its live slots in
    // file order, with the photo only of the slot whose own file name is in the photos' folder.
    void wholeBookExportIsTheCardsOfItsLiveSlots_data() {
        QTest::addColumn<QString>("photoName");
        QTest::addColumn<bool>("photoOfSlotTwo");
        QTest::newRow("the slot's own name") << "2.jpg" << true;
        QTest::newRow("a zero in front") << "02.jpg" << false;
        QTest::newRow("a plus in front") << "+2.jpg" << false;
        QTest::newRow("upper case extension") << "2.JPG" << false;
        QTest::newRow("another slot's photo") << "3.jpg" << false;
        QTest::newRow("a name that is no number") << "x.jpg" << false;
    }

    void wholeBookExportIsTheCardsOfItsLiveSlots() {
        QFETCH(QString, photoName);
        QFETCH(bool, photoOfSlotTwo);
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        contacts::ContactRecord free = contacts::freeSlotRecord();
        // A free slot sits between two live ones, so the export has to skip slot 1 and still
        // number the third record as slot 2.
        free.Nomer = 1;
        contacts::ContactRecord full = fixture::live(QStringLiteral("Щукин Пётр, младший"), 2);
        // The address holds a semicolon and CRLF line breaks, and the name a comma. These are
        // characters a vCard value has to escape.
        full.Adr = fixture::cp1251(QStringLiteral("ул. Ленина; д. 1\r\nТверь\r\n"));
        full.Mail1 = "p@example.ru";
        full.Tel2 = "+7 1";
        const std::vector<contacts::ContactRecord> records{fixture::live(QStringLiteral("Первый"), 0), free, full};
        fixture::writeBase(QString::fromStdString(contacts::basePath(book)), records);
        QVERIFY(QDir().mkpath(QString::fromStdString(contacts::photosPath(book))));
        QImage face(16, 12, QImage::Format_RGB888);
        face.fill(QColor(90, 20, 160));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(face.save(&buffer, "JPEG"));
        // The photo is written under the row's file name. Only "2.jpg" exactly matches slot 2.
        writeFile(QString::fromStdString(contacts::photosPath(book)) + QLatin1Char('/') + photoName, jpeg);

        for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
            const QString vcf = folder.filePath(QStringLiteral("book.vcf"));
            const ExportFormat format = version == VCardVersion::V4 ? ExportFormat::VCard4 : ExportFormat::VCard3;
            const ExportResult result = exportContacts(book, vcf, format, {}, kRevised);
            QCOMPARE(result.written, 2);
            QVERIFY(result.photoProblems.isEmpty());
            const std::optional<QByteArray> photo = photoOfSlotTwo ? std::optional(jpeg) : std::nullopt;
            // The expected file is what the per-record writer gives for slots 0 and 2, joined in
            // file order.
            QCOMPARE(fileBytes(vcf), writeVCardOfRecord(0, records[0], std::nullopt, version, kRevised) +
                                         writeVCardOfRecord(2, records[2], photo, version, kRevised));
        }
        const QString csv = folder.filePath(QStringLiteral("book.csv"));
        QCOMPARE(exportContacts(book, csv, ExportFormat::Csv, {}, kRevised).written, 2);
        // The CSV is the header followed by one row per live record, with nothing else.
        QCOMPARE(fileBytes(csv), csvHeader() + csvRowOfRecord(records[0]) + csvRowOfRecord(records[2]));
    }

    void failedExportLeavesNoFileAndKeepsTheOldOne() {
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        const QString target = folder.filePath(QStringLiteral("keep.vcf"));
        writeFile(target, "old contents");
        // No book: reading fails after the temporary file was opened.
        const ExportResult result = exportContacts(book, target, ExportFormat::VCard3, {}, kRevised);
        QVERIFY(!result.failure.isEmpty());
        QCOMPARE(fileBytes(target), QByteArray("old contents"));
        // Only the old file remains, so the temporary file the export opened was removed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"keep.vcf"});
        const ExportResult nowhere =
            exportContacts(book, folder.filePath(QStringLiteral("no/such/x.vcf")), ExportFormat::VCard3, {}, kRevised);
        QVERIFY(!nowhere.failure.isEmpty());
    }
};

// Runs without a GUI application object; no widget is created in these tests.
QTEST_GUILESS_MAIN(InterchangeRunTest)
#include "tst_interchangerun.moc"
