/*
 * Tests the vCard and CSV export. It checks line folding, that a card written and parsed back
 * keeps each field in both vCard versions, that empty fields are left out, and that UIDs depend on
 * slot and name. It also checks that Python readers, vobject for cards and csv for rows, read the
 * output as expected. Most cases check that the writers working from stored records
 * (writeVCardOfRecord, csvRowOfRecord, VCardRecordWriter, appendCsvRowOfRecord) give the same
 * bytes as writeVCard and csvRow applied to store::valuesFromRecord of that record. They cover
 * every byte value, offsets around eight- and sixteen-byte runs, fold positions, and many contacts
 * written into one buffer.
 */
#include "CardContact.h"
#include "CsvWriter.h"
#include "RecordValues.h"
#include "VCardParser.h"
#include "VCardWriter.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace interchange;

namespace {

// A fixed revision time in UTC makes card bytes repeatable between two writers and lets the REV
// text be matched exactly.
const QDateTime kRevised(QDate(2026, 12, 16), QTime(15, 4, 5), Qt::UTC);

// Each call encodes the same solid-colour image; the vobject case compares the decoded photo
// length with a fresh call's size, so it relies on equal input encoding to equal length.
QByteArray smallJpeg() {
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Every field is filled, three of each mail and phone; the address holds a comma, a semicolon and
// a backslash, which vCard values must escape and the round trip must restore.
ExportedContact fullContact() {
    ExportedContact contact;
    contact.slot = 17;
    contact.values.fio = QStringLiteral("Щёкина-Оболенская Алёна Юрьевна");
    contact.values.dataRojd = QDate(1979, 2, 28);
    contact.values.adrLines = {QStringLiteral("ул. Мира, д. 3; корп. 2"), QStringLiteral("Москва \\ Россия")};
    contact.values.mail1 = QStringLiteral("alena@example.ru");
    contact.values.mail2 = QStringLiteral("a.o@example.com");
    contact.values.mail3 = QStringLiteral("third@example.org");
    contact.values.tel1 = QStringLiteral("+7 (916) 123-45-67");
    contact.values.tel2 = QStringLiteral("8 800 000-00-00");
    contact.values.tel3 = QStringLiteral("112");
    contact.jpeg = smallJpeg();
    return contact;
}

// Runs python3 with the script given by -c and the extra arguments. A start failure, a timeout
// after 60 s or a nonzero exit returns text starting "python failed:" with stderr, so the
// comparisons that follow fail and show the error instead of hanging. Callers split the output on
// LF, and QStringList::value returns an empty string for a missing line.
QString runPython(const QString& script, const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

class VCardExportTest : public QObject {
    Q_OBJECT

private slots:
    void folding_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("short") << QByteArray("FN:Anna");
        // 75 bytes is the longest line left unfolded; 76 needs exactly one fold.
        QTest::newRow("exactly 75") << QByteArray(75, 'x');
        QTest::newRow("76") << QByteArray(76, 'x');
        QTest::newRow("ASCII 1000") << QByteArray(1000, 'y');
        QTest::newRow("Cyrillic") << QStringLiteral("FN:%1").arg(QString(200, QChar(0x0416))).toUtf8();
        // "N:a" is three bytes, so the two-byte characters start at an odd offset and a plain cut
        // at byte 75 would split one.
        QTest::newRow("odd offset Cyrillic") << QStringLiteral("N:a%1").arg(QString(120, QChar(0x0451))).toUtf8();
        QTest::newRow("four-byte characters")
            << QStringLiteral("NOTE:%1").arg(QString::fromUcs4(U"😀").repeated(40)).toUtf8();
    }

    // Splits the folded text on LF; every line but the last must end in CR. Each physical line,
    // with its leading space, must be at most 75 bytes, and each continuation must start with one
    // space, which is stripped. Joining the parts must give back the input exactly.
    void folding() {
        QFETCH(QByteArray, line);
        const QByteArray folded = foldLine(line);
        QByteArray unfolded;
        const QList<QByteArray> physical = folded.split('\n');
        for (qsizetype i = 0; i < physical.size(); ++i) {
            QByteArray part = physical[i];
            if (i + 1 < physical.size()) {
                QVERIFY(part.endsWith('\r'));
                part.chop(1);
            }
            QVERIFY2(part.size() <= 75, part.constData());
            if (i > 0) {
                QVERIFY(part.startsWith(' '));
                part.remove(0, 1);
            }
            // Every line is whole UTF-8 by itself: no character is cut.
            QVERIFY(QString::fromUtf8(part).toUtf8() == part);
            unfolded += part;
        }
        QCOMPARE(unfolded, line);
    }

    void roundTripKeepsEveryField_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("3.0") << int(VCardVersion::V3);
        QTest::newRow("4.0") << int(VCardVersion::V4);
    }

    // The version travels as an int in the data rows and is cast back to VCardVersion here.
    void roundTripKeepsEveryField() {
        QFETCH(int, version);
        const ExportedContact original = fullContact();
        const QByteArray card = writeVCard(original, VCardVersion(version), kRevised);
        const ParsedFile parsed = parseVCards(card);
        QCOMPARE(parsed.cards.size(), 1);
        QVERIFY(parsed.problems.isEmpty());
        // Notes on the imported contact must be empty, besides each field coming back equal to the
        // original.
        const CardContact imported = contactFromCard(parsed.cards.first());
        QVERIFY(imported.notes.isEmpty());
        QCOMPARE(imported.values.fio, original.values.fio);
        QCOMPARE(imported.values.dataRojd, original.values.dataRojd);
        QCOMPARE(imported.values.adrLines, original.values.adrLines);
        QCOMPARE(imported.values.mail1, original.values.mail1);
        QCOMPARE(imported.values.mail2, original.values.mail2);
        QCOMPARE(imported.values.mail3, original.values.mail3);
        QCOMPARE(imported.values.tel1, original.values.tel1);
        QCOMPARE(imported.values.tel2, original.values.tel2);
        QCOMPARE(imported.values.tel3, original.values.tel3);
        // value_or turns a missing photo into an empty array, so the compare fails instead of
        // reading an empty optional.
        QCOMPARE(imported.photo.value_or(QByteArray()), *original.jpeg);
        // 4.0 writes REV in the basic form without separators, 3.0 in the extended form with
        // dashes and colons.
        QVERIFY(card.contains(version == int(VCardVersion::V4) ? "REV:20261216T150405Z" : "REV:2026-12-16T15:04:05Z"));
    }

    // Only the name is set; each property is looked up after a CR LF so it matches at the start of
    // a line and not inside a value.
    void emptyFieldsAreNotWritten() {
        ExportedContact contact;
        contact.values.fio = QStringLiteral("Одно Имя");
        const QByteArray card = writeVCard(contact, VCardVersion::V3, kRevised);
        for (const char* property : {"BDAY", "ADR", "EMAIL", "TEL", "PHOTO"}) {
            QVERIFY2(!card.contains(QByteArray("\r\n") + property), property);
        }
        QVERIFY(card.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        QVERIFY(card.endsWith("END:VCARD\r\n"));
    }

    // The UID is a function of slot and name: equal inputs give equal UIDs, and a change in either
    // gives another.
    void uidIsStablePerContact() {
        QCOMPARE(contactUid(3, QStringLiteral("Иванов")), contactUid(3, QStringLiteral("Иванов")));
        QVERIFY(contactUid(3, QStringLiteral("Иванов")) != contactUid(4, QStringLiteral("Иванов")));
        QVERIFY(contactUid(3, QStringLiteral("Иванов")) != contactUid(3, QStringLiteral("Петров")));
    }

    // Two cards go into one file, a full one and a minimal one, to check that vobject splits them
    // and reads the second's FN. The expected lines show N split into family, given and additional
    // names, and the two address lines kept as one street value with a line break, printed as two
    // lines.
    void anIndependentParserReadsOurCards() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("book.vcf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        ExportedContact second;
        second.slot = 2;
        second.values.fio = QStringLiteral("Ли");
        file.write(writeVCard(fullContact(), VCardVersion::V3, kRevised));
        file.write(writeVCard(second, VCardVersion::V3, kRevised));
        file.close();
        const QString script =
            QStringLiteral("import sys, vobject\n"
                           "cards = list(vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()))\n"
                           "c = cards[0]\n"
                           "print(len(cards))\n"
                           "print(c.fn.value)\n"
                           "print(c.n.value.family, '|', c.n.value.given, '|', c.n.value.additional)\n"
                           "print(c.bday.value)\n"
                           "print(c.adr.value.street)\n"
                           "print(','.join(e.value for e in c.email_list))\n"
                           "print(','.join(t.value for t in c.tel_list))\n"
                           "print(len(c.photo.value))\n"
                           "print(cards[1].fn.value)\n");
        const QStringList lines = runPython(script, {file.fileName()}).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("2"));
        QCOMPARE(lines.value(1), QStringLiteral("Щёкина-Оболенская Алёна Юрьевна"));
        QCOMPARE(lines.value(2), QStringLiteral("Щёкина-Оболенская | Алёна | Юрьевна"));
        QCOMPARE(lines.value(3), QStringLiteral("1979-02-28"));
        QCOMPARE(lines.value(4), QStringLiteral("ул. Мира, д. 3; корп. 2"));
        QCOMPARE(lines.value(5), QStringLiteral("Москва \\ Россия"));
        QCOMPARE(lines.value(6), QStringLiteral("alena@example.ru,a.o@example.com,third@example.org"));
        QCOMPARE(lines.value(7), QStringLiteral("+7 (916) 123-45-67,8 800 000-00-00,112"));
        // The photo vobject decodes has exactly the JPEG's length.
        QCOMPARE(lines.value(8), QString::number(smallJpeg().size()));
        QCOMPARE(lines.value(9), QStringLiteral("Ли"));
    }

    // Rows have nine fields: name, date as dd.MM.yyyy, three mails, three phones and the address.
    // Empty fields stay empty between commas, the address lines are joined by LF inside quotes,
    // and each row ends in CR LF.
    void csvRows_data() {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QStringList>("address");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("plain") << "Иванов" << QStringList{} << QByteArray("Иванов,01.02.1990,,,,,,,\r\n");
        QTest::newRow("comma quoted") << "Иванов, Пётр" << QStringList{}
                                      << QByteArray("\"Иванов, Пётр\",01.02.1990,,,,,,,\r\n");
        QTest::newRow("quotes doubled") << "ООО \"Ромашка\"" << QStringList{}
                                        << QByteArray("\"ООО \"\"Ромашка\"\"\",01.02.1990,,,,,,,\r\n");
        QTest::newRow("address lines") << "А" << QStringList{"ул. 1", "Москва"}
                                       << QByteArray("А,01.02.1990,,,,,,,\"ул. 1\nМосква\"\r\n");
    }

    void csvRows() {
        QFETCH(QString, fio);
        QFETCH(QStringList, address);
        QFETCH(QByteArray, row);
        store::ContactValues values;
        values.fio = fio;
        values.dataRojd = QDate(1990, 2, 1);
        values.adrLines = address;
        QCOMPARE(csvRow(values), row);
    }

    // The export writes rows and cards straight from the stored bytes; they must be those of the values
    // the editor shows for the same record.
    void rowAndCardOfARecordAreThoseOfItsValues_data() {
        QTest::addColumn<QByteArray>("fio");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<double>("date");
        // Bytes 1 to 255, every value but zero, in both name and address.
        QByteArray everyByte;
        for (int i = 1; i < 256; ++i) {
            everyByte += static_cast<char>(i);
        }
        QTest::newRow("every byte") << everyByte << everyByte << 36526.0;
        QTest::newRow("Cyrillic, comma, quote") << QByteArray("\xc8\xe2\xe0\xed\xee\xe2, \"\xdf\"")
                                                << QByteArray("\xf3\xeb. 1\r\n\xcc\xee\xf1\xea\xe2\xe0") << 1.0;
        QTest::newRow("empty lines in the address") << QByteArray("A") << QByteArray("\r\n\r\nx\r\n\n\ry\r") << 0.0;
        QTest::newRow("only a line break") << QByteArray("A") << QByteArray("\r\n") << 2958465.0;
        QTest::newRow("name of many words and spaces")
            << QByteArray("  \xc8\xe2\xe0\xed\xee\xe2  \xc8;\xe2\xe0\xed \xcf\xe5\\\xf2\xf0 \xce\xe3\xeb\xfb ")
            << QByteArray(";,\\") << 30000.0;
        // NaN stands for a missing date.
        QTest::newRow("no date") << QByteArray("A") << QByteArray() << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("a number no field shows") << QByteArray("A") << QByteArray("x") << 1e300;
        QTest::newRow("before the first shown day") << QByteArray("A") << QByteArray() << -693593.0;
        // Lines long enough to be folded where they are written, some in the middle of a character.
        QTest::newRow("longest Cyrillic name and address")
            << QByteArray(150, '\xc6') << (QByteArray(120, '\xe6') + "\r\n" + QByteArray(133, '\xd9')) << 45000.0;
        QTest::newRow("long name of ASCII with escapes")
            << QByteArray(75, ';') + QByteArray(75, 'a') << QByteArray(255, ',') << 40000.0;
        QTest::newRow("one word") << QByteArray("\xc8\xe2\xe0\xed\xee\xe2") << QByteArray("\n") << 1.0;
        QTest::newRow("two words") << QByteArray("\xc8 \xcf") << QByteArray("x\n\r") << 1.0;
        QTest::newRow("only spaces") << QByteArray("   ") << QByteArray("x\r\r\n") << 1.0;
        QTest::newRow("no name") << QByteArray() << QByteArray("\r") << 1.0;
        QTest::newRow("breaks at the end") << QByteArray("A") << QByteArray("a\r\n\r\n") << 1.0;
        QTest::newRow("year of three digits") << QByteArray("A") << QByteArray() << -328717.0;
        // This row and the next pin the first day the writers show from both sides.
        QTest::newRow("first shown day") << QByteArray("A") << QByteArray() << -657433.0;
        QTest::newRow("the day before it") << QByteArray("A") << QByteArray() << -657434.0;
    }

    // Mail1 holds a comma and Tel3 holds quotes, so quoting is exercised in those fields too. The
    // card check runs in both versions with the same photo and a fixed time.
    void rowAndCardOfARecordAreThoseOfItsValues() {
        QFETCH(QByteArray, fio);
        QFETCH(QByteArray, address);
        QFETCH(double, date);
        contacts::ContactRecord record;
        record.FIO = fio.toStdString();
        record.Adr = address.toStdString();
        record.DataRojd = date;
        record.Mail1 = "a,b@c";
        record.Tel3 = "\"1\"";
        QCOMPARE(csvRowOfRecord(record), csvRow(store::valuesFromRecord(record)));
        for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
            const QByteArray jpeg = smallJpeg();
            QCOMPARE(
                writeVCardOfRecord(7, record, jpeg, version, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)),
                writeVCard(ExportedContact{7, store::valuesFromRecord(record), jpeg}, version,
                           QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)));
        }
    }

    // Each stored byte goes through a table of its UTF-8 and escapes, runs of plain ASCII are copied
    // sixteen at a time and runs of letters converted eight at a time: every byte, alone and inside such
    // runs (before, in and after the first of them), in every kind of field, must come out as the values'
    // row and card have it.
    void everyByteInEveryField_data() {
        // One row per byte value, named in hex, so a failure names the byte.
        QTest::addColumn<int>("byte");
        for (int byte = 0; byte < 256; ++byte) {
            QTest::addRow("0x%02X", byte) << byte;
        }
    }

    void everyByteInEveryField() {
        QFETCH(int, byte);
        // The byte lands in several places: the whole name, the sixteenth address byte after a
        // fifteen-byte prefix, just after and just before a sixteen-byte ASCII run, and at offset
        // 7 in Tel2.
        const std::string one(1, static_cast<char>(byte));
        const std::string ascii16 = "abcdefgh@1234567";
        contacts::ContactRecord record;
        record.FIO = one;
        record.Adr = "15 plain bytes," + one + ascii16 + one;
        record.Mail1 = ascii16 + one + "x";
        record.Mail2 = one + ascii16 + ascii16;
        record.Tel1 = one;
        record.Tel2 = ascii16.substr(0, 7) + one + ascii16;
        // The date moves with the byte, so each row also writes a different date.
        record.DataRojd = 36526.0 + byte;
        QCOMPARE(csvRowOfRecord(record), csvRow(store::valuesFromRecord(record)));
        // A second name with spaces and two copies of the byte, so the name splits into several
        // words for N.
        record.FIO = "Name " + one + " " + one + ascii16;
        QCOMPARE(csvRowOfRecord(record), csvRow(store::valuesFromRecord(record)));
        for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
            QCOMPARE(
                writeVCardOfRecord(byte, record, std::nullopt, version, kRevised),
                writeVCard(ExportedContact{byte, store::valuesFromRecord(record), std::nullopt}, version, kRevised));
        }
        // Letters and plain ASCII go eight bytes at a time: the byte at each place of the eight, among
        // the first and last letters of each UTF-8 lead byte (А, п, р, я), a space and a digit.
        const std::string letters = "\xc0\xef \xf0\xff\xc8\xe2\xe0\xed" "7\xcf\xe5\xf2\xf0\xee\xe2 \xff";
        // For each offset up to eight: the byte in the name, in the address before a CR LF, and at
        // the end of a mail of 16 - at letters. Only 3.0 is compared here.
        for (std::size_t at = 0; at <= 8; ++at) {
            record.FIO = letters.substr(0, at) + one + letters;
            record.Adr = letters + one + letters.substr(0, at) + "\r\n" + letters;
            record.Mail3 = letters.substr(0, 16 - at) + one;
            QCOMPARE(csvRowOfRecord(record), csvRow(store::valuesFromRecord(record)));
            QCOMPARE(writeVCardOfRecord(byte, record, std::nullopt, VCardVersion::V3, kRevised),
                     writeVCard(ExportedContact{byte, store::valuesFromRecord(record), std::nullopt}, VCardVersion::V3,
                                kRevised));
        }
    }

    // Long lines are folded where they stand: a fold must land before the character it would cut however
    // many ASCII bytes come first, for characters of one, two and three bytes of UTF-8.
    void foldsLandOnEveryOffset_data() {
        QTest::addColumn<QByteArray>("filler");
        QTest::newRow("two-byte characters") << QByteArray("\xE6");
        QTest::newRow("three-byte characters") << QByteArray("\x88");
        QTest::newRow("mixed widths and escapes") << QByteArray("\xE6\x88;a\xB9,");
    }

    void foldsLandOnEveryOffset() {
        QFETCH(QByteArray, filler);
        // Prefixes of 0 to 80 'p' bytes move the filler's character boundaries across every offset
        // of the 75-byte fold.
        for (int prefix = 0; prefix <= 80; ++prefix) {
            std::string text(static_cast<std::size_t>(prefix), 'p');
            // text grows by whole fillers until it reaches kFioCapacity, so it may overrun by less
            // than one filler. The substr calls then may cut a multi-byte filler in the middle.
            while (text.size() < contacts::kFioCapacity) {
                text += filler.toStdString();
            }
            contacts::ContactRecord record;
            record.FIO = text.substr(0, contacts::kFioCapacity);
            // The address is the whole text plus a second line, so both of its lines may need
            // folding.
            record.Adr = text + "\r\n" + text.substr(0, 60);
            record.Mail2 = text.substr(0, contacts::kShortCapacity);
            const ExportedContact contact{prefix, store::valuesFromRecord(record), std::nullopt};
            QCOMPARE(writeVCardOfRecord(prefix, record, std::nullopt, VCardVersion::V3, kRevised),
                     writeVCard(contact, VCardVersion::V3, kRevised));
        }
    }

    // An export appends every card and row to one buffer with one writer: each must come out as alone,
    // whatever the cards before it held.
    void oneWriterForManyContactsWritesEachAsAlone() {
        std::vector<contacts::ContactRecord> records(4);
        records[0].FIO = std::string(150, '\xc6');
        records[0].Adr = std::string(200, '\xe6') + "\r\n;";
        records[0].DataRojd = 30000.0;
        records[0].Mail3 = "m@x";
        records[1].FIO = "A";
        records[2].FIO = "\xc8\xe2\xe0\xed\xee\xe2 \xc8\xe2\xe0\xed";
        records[2].Tel1 = std::string(50, '7');
        records[3].FIO = "B \\ C";
        records[3].Adr = "\r\n";
        // Slots include -1 and the largest int32, so their number form must match as well.
        const std::vector<std::int32_t> slotOf{0, 7, -1, 2147483647};
        const QByteArray jpeg = smallJpeg();
        for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
            // Both the fixed time and a null QDateTime are tried, for each version.
            for (const QDateTime& revised : {kRevised, QDateTime()}) {
                // A new writer for each version and time, reused for all four records, so anything
                // it keeps from one card would show in the next.
                VCardRecordWriter writer(version, revised);
                // Both buffers start with "before", which shows the writer appends and keeps what
                // is there.
                QByteArray cards("before");
                QByteArray expected("before");
                for (std::size_t i = 0; i < records.size(); ++i) {
                    // A photo on every other record, so a photo in one card must not carry into
                    // the next.
                    const std::optional<QByteArray> photo = i % 2 == 0 ? std::optional(jpeg) : std::nullopt;
                    writer.append(cards, slotOf[i], contacts::viewRecord(records[i]), photo);
                    expected += writeVCard(ExportedContact{slotOf[i], store::valuesFromRecord(records[i]), photo},
                                           version, revised);
                }
                QCOMPARE(cards, expected);
            }
        }
        QByteArray rows("before");
        QByteArray expectedRows("before");
        for (const contacts::ContactRecord& record : records) {
            appendCsvRowOfRecord(rows, contacts::viewRecord(record));
            expectedRows += csvRow(store::valuesFromRecord(record));
        }
        QCOMPARE(rows, expectedRows);
    }

    void csvIsReadBackBySpreadsheetTools() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("book.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csvHeader());
        file.write(csvRow(fullContact().values));
        store::ContactValues noDate;
        noDate.fio = QStringLiteral("Без даты");
        file.write(csvRow(noDate));
        file.close();
        // The header starts with the UTF-8 byte-order mark, which Python's utf-8-sig encoding
        // strips.
        QVERIFY(csvHeader().startsWith("\xEF\xBB\xBF"));
        // newline='' lets the csv module keep LF inside quoted fields. Each LF is printed as '/'
        // so every row stays on one output line.
        const QString script =
            QStringLiteral("import sys, csv\n"
                           "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
                           "for r in rows: print('|'.join(x.replace('\\n', '/') for x in r))\n");
        const QStringList lines = runPython(script, {file.fileName()}).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("ФИО|Дата рож.|Е-Mail 1|Е-Mail 2|Е-Mail 3|Телефон 1|Телефон 2|"
                                                "Телефон 3|Почтовый адрес"));
        QCOMPARE(lines.value(1), QStringLiteral("Щёкина-Оболенская Алёна Юрьевна|28.02.1979|alena@example.ru|"
                                                "a.o@example.com|third@example.org|+7 (916) 123-45-67|"
                                                "8 800 000-00-00|112|ул. Мира, д. 3; корп. 2/Москва \\ Россия"));
        // The row with only a name gives eight empty fields, including the date.
        QCOMPARE(lines.value(2), QStringLiteral("Без даты||||||||"));
    }
};

QTEST_GUILESS_MAIN(VCardExportTest)
#include "tst_vcardexport.moc"
