/*
 * Checks that merging the book's edited contact back onto a phone's card rewrites only what the
 * book maps and leaves every other line as the phone wrote it. Each merge row parses kPhoneCard
 * into the stored contact, applies one edit and calls mergeOntoCard. The result must read back as
 * the edited contact, keep the lines of every property it did not rewrite, contain and lack the
 * listed unfolded lines, and fold to 75 octets. Further slots cover a version 4.0 photo, a
 * quoted-printable value, a second parser run through python3 and vobject, input that is no card,
 * and newCard.
 */
#include "CardContact.h"
#include "CardMerge.h"
#include "VCardParser.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using davsync::OurContact;

namespace {

// A phone's card with much the book does not map: an organisation, a folded note in Cyrillic, a fourth
// phone, a labelled e-mail group, an X- property, categories, a photo, its UID and revision.
const QByteArray kPhoneCard = "BEGIN:VCARD\r\n"
                              "VERSION:3.0\r\n"
                              "PRODID:-//Phone//EN\r\n"
                              "UID:phone-0001\r\n"
                              "N:Петров;Пётр;Петрович;;\r\n"
                              "FN:Пётр Петров\r\n"
                              "ORG:ООО \"Ромашка\";Отдел продаж\r\n"
                              "NOTE:Очень длинная заметка о Петре\\, которую телефон сложил в несколько стро\r\n"
                              " к\\, чтобы она влезла в 75 октетов\r\n"
                              "TEL;TYPE=CELL:+7 916 111-11-11\r\n"
                              "TEL;TYPE=WORK:+7 495 222-22-22\r\n"
                              "TEL;TYPE=HOME:+7 495 333-33-33\r\n"
                              "TEL;TYPE=FAX:+7 495 444-44-44\r\n"
                              "item1.EMAIL;TYPE=INTERNET:petr@example.org\r\n"
                              "item1.X-ABLabel:Личная\r\n"
                              "EMAIL;TYPE=INTERNET:李@example.org\r\n"
                              "BDAY:1980-05-17\r\n"
                              "ADR;TYPE=HOME:;;Ленина 1;Москва;;101000;Россия\r\n"
                              "X-CUSTOM;X-PARAM=\"a:b\":значение\r\n"
                              "CATEGORIES:Друзья,Работа\r\n"
                              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg==\r\n"
                              "REV:2024-01-02T03:04:05Z\r\n"
                              "END:VCARD\r\n";

// Takes the first card only; QList::value gives a default VCard when the bytes held none, so
// callers get an empty card rather than a crash.
interchange::VCard parsedCard(const QByteArray& bytes) {
    const interchange::ParsedFile parsed = interchange::parseVCards(bytes);
    return parsed.cards.value(0);
}

// What the book keeps of the card: the contact we start every edit from.
OurContact asStored(const QByteArray& card) {
    // No photo bytes and photoChanged false, so a merge leaves the card's photo alone unless a
    // case sets photoChanged itself.
    return OurContact{interchange::contactFromCard(parsedCard(card)).values, std::nullopt, false};
}

// The unfolded content lines of one property name (with its group), in order.
QList<QByteArray> linesOf(const QByteArray& card, const QString& name) {
    // Matches the property name exactly and keeps the order of the card, so comparing two results
    // also compares how many lines there are and their order.
    QList<QByteArray> lines;
    for (const interchange::VCardProperty& property : parsedCard(card).properties) {
        if (property.name == name) {
            lines.append(property.rawLine.toByteArray());
        }
    }
    return lines;
}

// One row of merge(): rewritten empty means the merge must report no change and return the input
// bytes unchanged; present and absent are compared against unfolded lines.
struct MergeCase {
    const char* name;
    std::function<void(OurContact&)> edit;
    QStringList rewritten; // the mapped properties whose lines may change; every other line stays
    QList<QByteArray> present;
    QList<QByteArray> absent;
    // The phones the card reads back as, when not ours: a card with more than three has one to move up.
    std::optional<QStringList> phonesBack = std::nullopt;
};

const QList<MergeCase>& mergeCases() {
    // Built once; merge_data and merge both index into it, so the position of a case is its row's
    // index.
    static const QList<MergeCase> cases{
        {"nothing changed", [](OurContact&) {}, {}, {}, {}},
        {"second phone changed, its TYPE kept",
         [](OurContact& c) { c.values.tel2 = "+7 495 999-99-99"; },
         {"TEL"},
         {"TEL;TYPE=WORK:+7 495 999-99-99", "TEL;TYPE=CELL:+7 916 111-11-11", "TEL;TYPE=FAX:+7 495 444-44-44"},
         {"TEL;TYPE=WORK:+7 495 222-22-22"}},
        {"phone removed: the fourth phone stays",
         [](OurContact& c) {
             // Moves each phone up one slot and empties the third slot. The card's fourth phone,
             // which the book does not hold, stays on the card and reads back into the freed third
             // slot, which is why phonesBack lists 222, 333 and 444.
             c.values.tel1 = c.values.tel2;
             c.values.tel2 = c.values.tel3;
             c.values.tel3.clear();
         },
         {"TEL"},
         {"TEL;TYPE=FAX:+7 495 444-44-44", "TEL;TYPE=WORK:+7 495 222-22-22"},
         {"TEL;TYPE=CELL:+7 916 111-11-11"},
         QStringList{"+7 495 222-22-22", "+7 495 333-33-33", "+7 495 444-44-44"}},
        {"name changed: N and FN rewritten, ORG and the group kept",
         [](OurContact& c) { c.values.fio = "Петров-Водкин Пётр Петрович"; },
         {"N", "FN"},
         {"N:Петров-Водкин;Пётр;Петрович;;", "FN:Петров-Водкин Пётр Петрович"},
         {}},
        {"mail changed: the group's label stays, the mail the book cannot hold stays",
         [](OurContact& c) { c.values.mail1 = "petr@example.com"; },
         {"EMAIL"},
         {"item1.EMAIL;TYPE=INTERNET:petr@example.com", "EMAIL;TYPE=INTERNET:李@example.org"},
         {"item1.EMAIL;TYPE=INTERNET:petr@example.org"}},
        {"mail added at the end",
         [](OurContact& c) { c.values.mail2 = "second@example.org"; },
         {"EMAIL"},
         {"EMAIL:second@example.org", "item1.EMAIL;TYPE=INTERNET:petr@example.org"},
         {}},
        {"birthday changed",
         [](OurContact& c) { c.values.dataRojd = QDate(1981, 6, 18); },
         {"BDAY"},
         {"BDAY:1981-06-18"},
         {"BDAY:1980-05-17"}},
        {"birthday removed", [](OurContact& c) { c.values.dataRojd = QDate(); }, {"BDAY"}, {}, {"BDAY:1980-05-17"}},
        {"address changed: its TYPE kept",
         [](OurContact& c) {
             // Two address lines go into the street component joined by an escaped newline, and
             // the line keeps TYPE=HOME, as the expected line shows.
             c.values.adrLines = QStringList{"Тверская 2", "Москва"};
         },
         {"ADR"},
         {"ADR;TYPE=HOME:;;Тверская 2\\nМосква;;;;"},
         {}},
        {"address removed", [](OurContact& c) { c.values.adrLines.clear(); }, {"ADR"}, {}, {}},
        {"photo untouched here: the card's photo stays although we send none",
         [](OurContact& c) { c.values.tel1 = "+7 916 000-00-00"; },
         {"TEL"},
         {"PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg=="},
         {}},
        {"photo changed here: ours replaces it",
         [](OurContact& c) {
             // Setting photoChanged with bytes replaces the card's photo. The next case sets
             // photoChanged with no bytes, which removes the photo.
             c.jpeg = QByteArray("\xFF\xD8\xFF\xE0ours", 8);
             c.photoChanged = true;
         },
         {"PHOTO"},
         {"PHOTO;ENCODING=b;TYPE=JPEG:" + QByteArray("\xFF\xD8\xFF\xE0ours", 8).toBase64()},
         {"PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg=="}},
        {"photo removed here",
         [](OurContact& c) { c.photoChanged = true; },
         {"PHOTO"},
         {},
         {"PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRg=="}},
    };
    return cases;
}

} // namespace

class TestCardMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data() {
        // Rows carry only an index into mergeCases, because a row holds a std::function that QTest
        // cannot pass as data.
        QTest::addColumn<int>("index");
        for (int i = 0; i < mergeCases().size(); ++i) {
            QTest::newRow(mergeCases()[i].name) << i;
        }
    }

    void merge() {
        QFETCH(int, index);
        const MergeCase& row = mergeCases()[index];
        // Every case starts from the same stored contact, so the edit is the only difference
        // between ours and the card.
        OurContact ours = asStored(kPhoneCard);
        row.edit(ours);
        const std::optional<davsync::MergedCard> merged = davsync::mergeOntoCard(kPhoneCard, ours);
        QVERIFY(merged);
        // The merge reports a change exactly when the case expects some mapped property to be
        // rewritten.
        QCOMPARE(merged->changed, !row.rewritten.isEmpty());
        if (!merged->changed) {
            // With no change the bytes must be identical, folded NOTE and CRLF endings included,
            // not merely the same when parsed.
            QCOMPARE(merged->bytes, kPhoneCard);
        }
        // The card reads back as our contact: the book would store exactly what we sent.
        const interchange::CardContact back = interchange::contactFromCard(parsedCard(merged->bytes));
        QVERIFY(!back.skipped);
        QCOMPARE(back.values.fio, ours.values.fio);
        // Without phonesBack the three phones must read back as the three we hold. With it, a
        // phone the book had no slot for shows up in the list.
        QCOMPARE((QStringList{back.values.tel1, back.values.tel2, back.values.tel3}),
                 row.phonesBack.value_or(QStringList{ours.values.tel1, ours.values.tel2, ours.values.tel3}));
        QCOMPARE((QStringList{back.values.mail1, back.values.mail2, back.values.mail3}),
                 (QStringList{ours.values.mail1, ours.values.mail2, ours.values.mail3}));
        QCOMPARE(back.values.adrLines, ours.values.adrLines);
        QCOMPARE(back.values.dataRojd, ours.values.dataRojd);
        // Every property we did not rewrite keeps its line as the phone wrote it, in the same order.
        for (const interchange::VCardProperty& property : parsedCard(kPhoneCard).properties) {
            if (!row.rewritten.contains(property.name)) {
                QCOMPARE(linesOf(merged->bytes, property.name), linesOf(kPhoneCard, property.name));
            }
        }
        // Collects the unfolded raw line of every property of the merged card, so the present and
        // absent lines can be matched whole, group and parameters included.
        const QList<QByteArray> unfolded = [&] {
            QList<QByteArray> lines;
            for (const interchange::VCardProperty& property : parsedCard(merged->bytes).properties) {
                lines.append(property.rawLine.toByteArray());
            }
            return lines;
        }();
        for (const QByteArray& line : row.present) {
            QVERIFY2(unfolded.contains(line), line.constData());
        }
        for (const QByteArray& line : row.absent) {
            QVERIFY2(!unfolded.contains(line), line.constData());
        }
        // Only a rewritten card is checked for line length. An unchanged card was already compared
        // byte for byte with the input. Splitting on LF leaves each line's CR at its end.
        for (const QByteArray& line : merged->changed ? merged->bytes.split('\n') : QList<QByteArray>()) {
            QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
        }
    }

    // A 4.0 card takes its photo as a data address, not ENCODING=b. The four bytes FF D8 FF E0
    // encode to /9j/4A== in base64.
    void photoOfVersion4IsADataAddress() {
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Анна\r\nN:Анна;;;;\r\nEND:VCARD\r\n";
        OurContact ours = asStored(card);
        ours.jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4);
        ours.photoChanged = true;
        const auto merged = davsync::mergeOntoCard(card, ours);
        QVERIFY(merged && merged->changed);
        QVERIFY(merged->bytes.contains("PHOTO:data:image/jpeg;base64,/9j/4A==\r\n"));
    }

    // The stored contact shows =2B decoded to '+'. The rewritten line keeps TYPE=CELL but drops
    // ENCODING and CHARSET.
    void quotedPrintableValueIsRewrittenAsPlainText() {
        // A value we rewrite loses the encoding and character set that described the old bytes.
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:John Smith\r\n"
                                "TEL;TYPE=CELL;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=2B1 555\r\nEND:VCARD\r\n";
        OurContact ours = asStored(card);
        QCOMPARE(ours.values.tel1, QStringLiteral("+1 555"));
        ours.values.tel1 = "+1 556";
        const auto merged = davsync::mergeOntoCard(card, ours);
        QVERIFY(merged && merged->changed);
        QVERIFY(merged->bytes.contains("\r\nTEL;TYPE=CELL:+1 556\r\n"));
    }

    // Another client reads what we upload: Python's vobject, as many servers' and tools' own code does.
    void anIndependentParserReadsMergedCards() {
        // Rewrites name, second phone, address and photo at once, leaving ORG, the folded NOTE and
        // UID from the phone for the second parser to read.
        OurContact ours = asStored(kPhoneCard);
        ours.values.fio = "Петров-Водкин Пётр Петрович";
        ours.values.tel2 = "+7 495 999-99-99";
        ours.values.adrLines = QStringList{"Тверская 2", "Москва"};
        ours.jpeg = QByteArray(200, '\x7f');
        ours.photoChanged = true;
        const auto merged = davsync::mergeOntoCard(kPhoneCard, ours);
        QVERIFY(merged && merged->changed);
        QTemporaryDir folder;
        QFile file(folder.filePath("card.vcf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(merged->bytes);
        file.close();
        QProcess python;
        // Needs /usr/bin/python3 with vobject importable; without them the exit code check fails
        // and shows Python's error output.
        python.start("/usr/bin/python3", {"-c",
                                          "import sys, vobject\n"
                                          "c = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())\n"
                                          "print(c.fn.value)\n"
                                          "print(c.n.value.family, '|', c.n.value.given, '|', c.n.value.additional)\n"
                                          "print(','.join(t.value for t in c.tel_list))\n"
                                          "print(c.org.value[0])\n"
                                          "print(c.note.value)\n"
                                          "print(c.adr.value.street.replace(chr(10), '|'))\n"
                                          "print(len(c.photo.value))\n"
                                          "print(c.uid.value)\n",
                                          file.fileName()});
        // Gives the script up to 60 seconds. A timeout fails here, before the exit code or output
        // is read.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // QStringList::value returns an empty string for a missing line, so short output fails a
        // comparison rather than reading past the list.
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Петров-Водкин Пётр Петрович"));
        QCOMPARE(lines.value(1), QStringLiteral("Петров-Водкин | Пётр | Петрович"));
        // All four phones come back in the card's order with only the second replaced, so the
        // merge kept the fax that the book has no slot for.
        QCOMPARE(lines.value(2), QStringLiteral("+7 916 111-11-11,+7 495 999-99-99,+7 495 333-33-33,+7 495 444-44-44"));
        QCOMPARE(lines.value(3), QStringLiteral("ООО \"Ромашка\""));
        // The continuation line is unfolded and the escaped commas are unescaped, so the note
        // matches the phone's text exactly.
        QCOMPARE(lines.value(4),
                 QStringLiteral("Очень длинная заметка о Петре, которую телефон сложил в несколько строк, "
                                "чтобы она влезла в 75 октетов"));
        QCOMPARE(lines.value(5), QStringLiteral("Тверская 2|Москва"));
        // The 200 bytes of 0x7f come back as 200 bytes, so the base64 photo line survived folding
        // intact.
        QCOMPARE(lines.value(6), QStringLiteral("200"));
        QCOMPARE(lines.value(7), QStringLiteral("phone-0001"));
    }

    // Bytes with no card give no merge at all, as opposed to a merge that reports no change.
    void noCardNoMerge() { QVERIFY(!davsync::mergeOntoCard("not a card", OurContact{}).has_value()); }

    // A new card carries the UID passed in and version 3.0, and it reads back to the same name.
    void newCardCarriesTheUidGiven() {
        OurContact ours;
        ours.values.fio = "Иванов Иван";
        ours.values.tel1 = "+7 1";
        const QByteArray card = davsync::newCard(ours, "urn:uuid:1234", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QVERIFY(card.contains("\r\nUID:urn:uuid:1234\r\n"));
        QVERIFY(card.contains("\r\nVERSION:3.0\r\n"));
        QCOMPARE(interchange::contactFromCard(parsedCard(card)).values.fio, ours.values.fio);
    }
};

// Runs the test class with a non-GUI application object.
QTEST_GUILESS_MAIN(TestCardMerge)
#include "tst_CardMerge.moc"
