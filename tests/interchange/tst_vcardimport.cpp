/*
 * Tests the vCard import path from raw bytes to contacts. parseVCards splits a file into cards of
 * properties plus a list of problems. Helpers such as valueText, valueComponents, valueParts,
 * valueBytes and parseBirthday decode single values, and contactFromCard maps a card onto a
 * CardContact with its values, photo, notes and skipped flag. Data-driven slots feed hand-built
 * cards through these steps, and further slots use sample files from the test data folder. Other
 * slots check that VCardReader's skip pass counts cards and problems exactly as parseVCards does,
 * and compare thousands of generated inputs against Qt's UTF-8 decoder and QString::simplified.
 */
#include "CardContact.h"
#include "VCardParser.h"
#include "VCardValues.h"

#include <QFile>
#include <QImage>
#include <QStringDecoder>
#include <QtTest>

using namespace interchange;

namespace {

// Reads a named file from the vcard folder under VELLUMAR_TEST_DATA, a string joined to the path
// at compile time. A missing file aborts the whole run through qFatal rather than failing one
// test, since the slot cannot go on without its bytes.
QByteArray sample(const QString& name) {
    QFile file(QStringLiteral(VELLUMAR_TEST_DATA "/vcard/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing sample %s", qPrintable(name));
    }
    return file.readAll();
}

// Converts every parsed card in order, so index i of the result is card i of the file. Parse
// problems are dropped here, and a card marked skipped is still in the list.
QList<CardContact> contactsOf(const QByteArray& bytes) {
    QList<CardContact> contacts;
    for (const VCard& card : parseVCards(bytes).cards) {
        contacts.append(contactFromCard(card));
    }
    return contacts;
}

// Keeps only the field labels of a contact's notes, in their order, so a test can compare them as
// one list and check the reasons separately.
QStringList noteFields(const CardContact& contact) {
    QStringList fields;
    for (const FieldNote& note : contact.notes) {
        fields.append(note.field);
    }
    return fields;
}

} // namespace

class VCardImportTest : public QObject {
    Q_OBJECT

private slots:
    // Every row is one card whose FN must decode to the same four-letter name despite the line
    // ends, folds, byte order mark, marker case or quoted-printable breaks around it.
    void foldingAndLineEnds_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fn");
        QTest::newRow("CR LF") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна\r\nEND:VCARD\r\n") << "Анна";
        QTest::newRow("LF") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Анна\nEND:VCARD\n") << "Анна";
        // This row has no final line break, so the last line must be taken at the end of input.
        QTest::newRow("CR") << QByteArray("BEGIN:VCARD\rVERSION:3.0\rFN:Анна\rEND:VCARD") << "Анна";
        QTest::newRow("folded with a space") << QByteArray("BEGIN:VCARD\r\nFN:Ан\r\n на\r\nEND:VCARD\r\n") << "Анна";
        // The fold falls between the two bytes of the first letter, so unfolding must join raw
        // bytes before any decoding to text.
        QTest::newRow("folded with a tab inside a character")
            << QByteArray("BEGIN:VCARD\r\nFN:\xD0\r\n\t\x90нна\r\nEND:VCARD\r\n") << "Анна";
        // The literal is split after the byte order mark because a hex escape in C++ would
        // otherwise swallow the following letter b as another hex digit.
        QTest::newRow("byte order mark, lower-case markers") << QByteArray("\xEF\xBB\xBF"
                                                                           "begin:vcard\r\nfn:Анна\r\nend:vcard\r\n")
                                                             << "Анна";
        // The soft break cuts a two-byte letter apart, so the quoted-printable lines must be
        // joined and decoded as bytes before the UTF-8 text is read.
        QTest::newRow("soft break inside a UTF-8 sequence")
            << QByteArray("BEGIN:VCARD\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=90=D0=BD=D0=\r\n=BD=D0=B0\r\n"
                          "END:VCARD\r\n")
            << "Анна";
        // The encoding is given as a bare parameter with no ENCODING= before it, which must still
        // switch on quoted-printable decoding.
        QTest::newRow("bare 2.1 encoding parameter")
            << QByteArray("BEGIN:VCARD\r\nFN;QUOTED-PRINTABLE:=D0=90=D0=BD=D0=BD=D0=B0\r\nEND:VCARD\r\n") << "Анна";
        // The first colon sits inside quotes, so the value may start only at the colon after the
        // closing quote.
        QTest::newRow("quoted parameter holding a colon")
            << QByteArray("BEGIN:VCARD\r\nFN;X-LABEL=\"a:b\":Анна\r\nEND:VCARD\r\n") << "Анна";
    }

    // Each row must give one card and no problems. The "?" fallback marks a failed decode and can
    // never equal the expected name.
    void foldingAndLineEnds() {
        QFETCH(QByteArray, file);
        QFETCH(QString, fn);
        const ParsedFile parsed = parseVCards(file);
        QCOMPARE(parsed.cards.size(), 1);
        QVERIFY(parsed.problems.isEmpty());
        // first returns a pointer that is null when no such property exists, so it is checked
        // before being dereferenced.
        const VCardProperty* name = parsed.cards.first().first(QStringLiteral("FN"));
        QVERIFY(name);
        QCOMPARE(valueText(*name).value_or(QStringLiteral("?")), fn);
    }

    // One TEL mixes a bare type, a lower-case type=, an upper-case TYPE with a quoted value and a
    // comma list. hasType must find all four and match without regard to case. The EMAIL line
    // shows that PREF=1 also counts as the pref type.
    void parametersInAllSpellings() {
        const ParsedFile parsed = parseVCards("BEGIN:VCARD\r\nitem1.TEL;CELL;type=pref;TYPE=\"voice\",home:1\r\n"
                                              "EMAIL;PREF=1:a@b\r\nEND:VCARD\r\n");
        const VCard& card = parsed.cards.first();
        const VCardProperty* tel = card.first(QStringLiteral("TEL"));
        // The group before the dot is split off the name and kept apart.
        QCOMPARE(tel->group, QStringLiteral("item1"));
        for (const char* type : {"cell", "PREF", "voice", "Home"}) {
            QVERIFY2(tel->hasType(QString::fromLatin1(type)), type);
        }
        // A type that is not on the line must not be reported.
        QVERIFY(!tel->hasType(QStringLiteral("work")));
        QVERIFY(card.first(QStringLiteral("EMAIL"))->hasType(QStringLiteral("pref")));
    }

    // The usual names are shared, the others made from the line: both in upper case, with or without a
    // group and parameters.
    void propertyNamesAndGroups_data() {
        // Columns: the raw line, the expected group, the upper-cased name, the TYPE values and the
        // undecoded value bytes.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QByteArray>("rawValue");
        QTest::newRow("usual name in lower case") << QByteArray("tel:1") << ""
                                                  << "TEL" << QStringList{} << QByteArray("1");
        QTest::newRow("usual name in mixed case") << QByteArray("eMaIl:a@b") << ""
                                                  << "EMAIL" << QStringList{} << QByteArray("a@b");
        // Spaces between the name and the colon are dropped from the name.
        QTest::newRow("space after the name") << QByteArray("Fn :A") << ""
                                              << "FN" << QStringList{} << QByteArray("A");
        QTest::newRow("a name that is not usual") << QByteArray("x-Phonetic-Last:a") << ""
                                                  << "X-PHONETIC-LAST" << QStringList{} << QByteArray("a");
        // A prefix of TEL and TEL with more letters stay names of their own, so matching is by
        // whole name, not by prefix.
        QTest::newRow("a usual name's prefix") << QByteArray("TE:1") << ""
                                               << "TE" << QStringList{} << QByteArray("1");
        QTest::newRow("a usual name with more") << QByteArray("TELX:1") << ""
                                                << "TELX" << QStringList{} << QByteArray("1");
        QTest::newRow("dotless i upper-cases to a usual name") << QByteArray("t\xc4\xb1tle:Dr") << ""
                                                               << "TITLE" << QStringList{} << QByteArray("Dr");
        // Names outside ASCII are upper-cased as well.
        QTest::newRow("Cyrillic name") << QByteArray("\xd1\x82\xd0\xb5\xd0\xbb:1") << "" << QStringLiteral("ТЕЛ")
                                       << QStringList{} << QByteArray("1");
        // The raw value keeps its leading semicolons, since splitting into components happens only
        // when the value is read.
        QTest::newRow("group and parameters") << QByteArray("item2.adr;type=home:;;x") << "item2"
                                              << "ADR" << QStringList{"home"} << QByteArray(";;x");
        QTest::newRow("semicolon inside quotes of a parameter") << QByteArray("TEL;TYPE=\"a;b\":1") << ""
                                                                << "TEL" << QStringList{"a;b"} << QByteArray("1");
        // Empty parameter slots are ignored and are not reported as a problem.
        QTest::newRow("empty parameters") << QByteArray("TEL;;:1") << ""
                                          << "TEL" << QStringList{} << QByteArray("1");
    }

    // Besides the parsed parts, rawLine must give back the line exactly as read and rawValue the
    // bytes after the colon, undecoded.
    void propertyNamesAndGroups() {
        QFETCH(QByteArray, line);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QStringList, types);
        QFETCH(QByteArray, rawValue);
        const ParsedFile parsed = parseVCards("BEGIN:VCARD\r\n" + line + "\r\nEND:VCARD\r\n");
        QCOMPARE(parsed.problems.size(), 0);
        QCOMPARE(parsed.cards.size(), 1);
        QCOMPARE(parsed.cards.first().properties.size(), 1);
        const VCardProperty& property = parsed.cards.first().properties.first();
        QCOMPARE(property.group, group);
        QCOMPARE(property.name, name);
        QCOMPARE(property.parameter(QStringLiteral("TYPE")), types);
        QCOMPARE(property.rawValue.toByteArray(), rawValue);
        QCOMPARE(property.rawLine.toByteArray(), line);
    }

    // valueComponents splits on unescaped semicolons and then each component on unescaped commas.
    // Escaped separators become literal, an empty component is one empty string, and a final
    // backslash has nothing to escape and stays.
    void structuredValuesInComponents() {
        const QList<QStringList> components = valueComponents(QStringLiteral("a\\;b;c,d\\,e;;f\\"));
        const QList<QStringList> expected{{"a;b"}, {"c", "d,e"}, {""}, {"f\\"}};
        QCOMPARE(components, expected);
    }

    // valueParts splits only on semicolons and unescapes each part.
    void escapesAndStructuredValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("parts");
        // In this row \n becomes a line break and a doubled backslash becomes one.
        QTest::newRow("escaped separators") << "a\\;b;c\\,d;e\\nf;g\\\\" << QStringList{"a;b", "c,d", "e\nf", "g\\"};
        // A capital \N also gives a line break, while an unknown escape such as \q keeps its
        // backslash.
        QTest::newRow("capital N, unknown escape kept") << "x\\Ny;\\q" << QStringList{"x\ny", "\\q"};
        // Four semicolons give five parts, and the empty ones are kept at both ends.
        QTest::newRow("empty parts") << ";;street;;" << QStringList{"", "", "street", "", ""};
        QTest::newRow("trailing backslash") << "a;b\\" << QStringList{"a", "b\\"};
    }

    void escapesAndStructuredValues() {
        QFETCH(QString, value);
        QFETCH(QStringList, parts);
        QCOMPARE(valueParts(value), parts);
    }

    // The round trip returns the text unchanged except that CR LF comes back as a single LF.
    void escapeRoundTrip() {
        const QString text = QStringLiteral("a,b;c\\d\ne\r\nf");
        QCOMPARE(unescapeText(escapeText(text)), QStringLiteral("a,b;c\\d\ne\nf"));
    }

    // Columns: the value, the appleOmitYear flag, whether parsing succeeds, the expected date and
    // withoutYear.
    void birthdays_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("appleOmitYear");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("withoutYear");
        QTest::newRow("3.0 extended") << "1985-06-15" << false << true << QDate(1985, 6, 15) << false;
        QTest::newRow("basic") << "19850615" << false << true << QDate(1985, 6, 15) << false;
        // Only the date is kept. In the next row the zone +0300 does not shift the day, which
        // stays 15 June 1985.
        QTest::newRow("with time") << "1985-06-15T00:00:00Z" << false << true << QDate(1985, 6, 15) << false;
        QTest::newRow("4.0 basic with time") << "19850615T123000+0300" << false << true << QDate(1985, 6, 15) << false;
        // Without a year the date stays invalid and withoutYear is set. This is why 29 February is
        // accepted: there is no year to check it against.
        QTest::newRow("4.0 no year") << "--0615" << false << true << QDate() << true;
        QTest::newRow("no year, extended") << "--06-15" << false << true << QDate() << true;
        QTest::newRow("29 February without a year") << "--0229" << false << true << QDate() << true;
        // With appleOmitYear the year 1604 means no year. Without the flag, the next row shows
        // 1604 is an ordinary date.
        QTest::newRow("Apple's omitted year") << "1604-03-08" << true << true << QDate() << true;
        QTest::newRow("1604 without the marker") << "1604-03-08" << false << true << QDate(1604, 3, 8) << false;
        // Year 0 counts as no year even though the flag is off.
        QTest::newRow("year 0") << "0000-03-08" << false << true << QDate() << true;
        // A day that does not exist, or a missing day, rejects the whole value.
        QTest::newRow("no such day") << "1985-02-30" << false << false << QDate() << false;
        QTest::newRow("month only") << "1985-06" << false << false << QDate() << false;
        QTest::newRow("text") << "circa 1800" << false << false << QDate() << false;
        QTest::newRow("no month 13") << "--1301" << false << false << QDate() << false;
        // A single dash after the year or before the day is accepted. The later row with two
        // dashes in a row is rejected.
        QTest::newRow("dash after the year only") << "1985-0615" << false << true << QDate(1985, 6, 15) << false;
        QTest::newRow("dash before the day only") << "198506-15" << false << true << QDate(1985, 6, 15) << false;
        // Spaces around the value are trimmed before parsing.
        QTest::newRow("spaces around") << " 1985-06-15 " << false << true << QDate(1985, 6, 15) << false;
        QTest::newRow("a digit too many") << "1985-06-150" << false << false << QDate() << false;
        QTest::newRow("two dashes in a row") << "1985--0615" << false << false << QDate() << false;
        QTest::newRow("no year, one digit short") << "--061" << false << false << QDate() << false;
        // Only ASCII digits count, so digits of other scripts reject the value.
        QTest::newRow("digits of another script") << QStringLiteral("١٩٨٥-٠٦-١٥") << false << false << QDate() << false;
    }

    // date and withoutYear are compared only when parsing is expected to succeed.
    void birthdays() {
        QFETCH(QString, value);
        QFETCH(bool, appleOmitYear);
        QFETCH(bool, parsed);
        QFETCH(QDate, date);
        QFETCH(bool, withoutYear);
        const std::optional<Birthday> birthday = parseBirthday(value, appleOmitYear);
        QCOMPARE(birthday.has_value(), parsed);
        if (birthday) {
            QCOMPARE(birthday->date, date);
            QCOMPARE(birthday->withoutYear, withoutYear);
        }
    }

    void androidQuotedPrintableWithPhoto() {
        const QList<CardContact> contacts = contactsOf(sample(QStringLiteral("android-2.1.vcf")));
        QCOMPARE(contacts.size(), 2);
        const CardContact& first = contacts.first();
        QVERIFY(!first.skipped);
        QCOMPARE(first.values.fio, QStringLiteral("Константинопольский Владимир Александрович"));
        // The birthday carries a year, so it lands in dataRojd.
        QCOMPARE(first.values.dataRojd, QDate(1985, 6, 15));
        // The preferred phone first, then the file's order; the fourth has no place and is not a fault.
        QCOMPARE(first.values.tel1, QStringLiteral("+7 916 765-43-21"));
        QCOMPARE(first.values.tel2, QStringLiteral("+7 495 123-45-67"));
        QCOMPARE(first.values.tel3, QStringLiteral("+7 495 000-00-01"));
        QCOMPARE(first.values.mail1, QStringLiteral("vladimir@example.ru"));
        // The address's components become separate lines, and empty components are left out.
        QCOMPARE(first.values.adrLines, (QStringList{"ул. Ленина, д. 5, кв. 12", "Москва", "123456", "Россия"}));
        QVERIFY(first.photo);
        QImage photo;
        // The photo bytes must load as a JPEG of 24 by 32 pixels, which shows the base64 was
        // decoded whole.
        QVERIFY(photo.loadFromData(*first.photo, "JPEG"));
        QCOMPARE(photo.size(), QSize(24, 32));
        // Nothing on this card was left out, so there are no notes.
        QVERIFY(first.notes.isEmpty());
        QCOMPARE(contacts[1].values.fio, QStringLiteral("Smith John"));
        // The second card has no birthday, so the date is invalid.
        QVERIFY(!contacts[1].values.dataRojd.isValid());
    }

    void iphoneGroupsAndOmittedYear() {
        const QList<CardContact> contacts = contactsOf(sample(QStringLiteral("iphone-3.0.vcf")));
        QCOMPARE(contacts.size(), 2);
        const CardContact& anna = contacts.first();
        QCOMPARE(anna.values.fio, QStringLiteral("Петрова Анна Сергеевна"));
        QCOMPARE(anna.values.mail1, QStringLiteral("anna@example.com"));
        // The two mails fill mail1 and mail2 in turn.
        QCOMPARE(anna.values.mail2, QStringLiteral("petrova@work.example"));
        QCOMPARE(anna.values.tel1, QStringLiteral("+7 (903) 111-22-33"));
        QCOMPARE(anna.values.tel2, QStringLiteral("+7 (812) 444-55-66"));
        QCOMPARE(anna.values.adrLines,
                 (QStringList{"Невский пр., 28", "кв. 7", "Санкт-Петербург", "191186", "Россия"}));
        // No year: stored without a date and named in the summary.
        QVERIFY(!anna.values.dataRojd.isValid());
        // The birthday is the only field noted for this card.
        QCOMPARE(noteFields(anna), QStringList{"Дата рождения"});
        QVERIFY(anna.photo);
        // No format is passed here, so QImage must recognise the image from its bytes.
        QVERIFY(QImage::fromData(*anna.photo).size() == QSize(24, 32));
        QCOMPARE(contacts[1].values.fio, QStringLiteral("Иванов Пётр"));
        // The second card's birthday has a year and is stored as a date.
        QCOMPARE(contacts[1].values.dataRojd, QDate(1990, 1, 31));
    }

    void outlookWindows1251() {
        const QList<CardContact> contacts = contactsOf(sample(QStringLiteral("outlook-2.1-cp1251.vcf")));
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts[0].values.fio, QStringLiteral("Сидоров Николай Ильич"));
        QCOMPARE(contacts[0].values.adrLines, (QStringList{"пр. Мира, 10", "офис 3", "Москва", "129090", "Россия"}));
        QCOMPARE(contacts[0].values.dataRojd, QDate(1970, 2, 28));
        // Mail and phone are read from the same 1251 card as the name.
        QCOMPARE(contacts[0].values.mail1, QStringLiteral("sidorov@example.ru"));
        QCOMPARE(contacts[0].values.tel1, QStringLiteral("(495) 777-88-99"));
        // No CHARSET and not UTF-8: read as windows-1251.
        QCOMPARE(contacts[1].values.fio, QStringLiteral("Кузнецова Ольга"));
    }

    void version4DataPhotosAndPreference() {
        const QList<CardContact> contacts = contactsOf(sample(QStringLiteral("rfc6350-4.0.vcf")));
        QCOMPARE(contacts.size(), 2);
        const CardContact& maria = contacts.first();
        QCOMPARE(maria.values.fio, QStringLiteral("Смирнова Мария"));
        QCOMPARE(maria.values.tel1, QStringLiteral("+7-916-555-01-02"));
        QCOMPARE(maria.values.tel2, QStringLiteral("+7-495-555-01-01"));
        QVERIFY(!maria.values.dataRojd.isValid());
        // The birthday is the only field noted for this card.
        QCOMPARE(noteFields(maria), QStringList{"Дата рождения"});
        QVERIFY(maria.photo);
        // The first card's photo must load as a PNG of 24 by 32 pixels.
        QCOMPARE(QImage::fromData(*maria.photo, "PNG").size(), QSize(24, 32));
        // A photo given only by its web address is not fetched, and said so.
        const CardContact& web = contacts[1];
        QCOMPARE(web.values.dataRojd, QDate(2001, 7, 4));
        QVERIFY(!web.photo);
        QCOMPARE(noteFields(web), QStringList{"Фотография"});
    }

    // Each row adds the N or FN lines together with a TEL, and checks the joined name and the
    // first phone.
    void namesAndPhoneAddresses_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("tel1");
        // Additional names separated by commas become separate words after the given name.
        QTest::newRow("several additional names")
            << QByteArray("N:Иванов;Иван;Петрович,Сергеевич;;\r\nTEL:1\r\n") << "Иванов Иван Петрович Сергеевич"
            << "1";
        QTest::newRow("escaped comma inside a name")
            << QByteArray("N:Smith\\, Jr;John;;;\r\nTEL:1\r\n") << "Smith, Jr John"
            << "1";
        // Only family, given and additional names are used. Prefix and suffix are dropped.
        QTest::newRow("only the first three components of the name")
            << QByteArray("N:Иванов;Иван;Петрович;г-н;мл.\r\nTEL:1\r\n") << "Иванов Иван Петрович"
            << "1";
        // Escaped separators become literal, and white space, including the escaped line break, is
        // trimmed from the ends.
        QTest::newRow("escaped semicolon and spaces in a name")
            << QByteArray("N: Smith\\;Jones ; John\\n;;;\r\nTEL:1\r\n") << "Smith;Jones John"
            << "1";
        // An empty family name drops out without leaving a leading space.
        QTest::newRow("empty family name") << QByteArray("N:;Иван;;;\r\nTEL:1\r\n") << "Иван"
                                           << "1";
        QTest::newRow("backslash at the end of the name") << QByteArray("N:A\\\r\nTEL:1\r\n") << "A\\"
                                                          << "1";
        // With VALUE=uri the tel: scheme is stripped. The next two rows show that plain text keeps
        // whatever looks like a scheme.
        QTest::newRow("phone as an address") << QByteArray("FN:A\r\nTEL;VALUE=uri:tel:+7-1\r\n") << "A"
                                             << "+7-1";
        QTest::newRow("phone as text that begins like a data address")
            << QByteArray("FN:A\r\nTEL:data:5-555\r\n") << "A"
            << "data:5-555";
        QTest::newRow("phone as text keeps what looks like a scheme") << QByteArray("FN:A\r\nTEL:tel:5\r\n") << "A"
                                                                      << "tel:5";
    }

    void namesAndPhoneAddresses() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, fio);
        QFETCH(QString, tel1);
        // Every row shares the same card frame, so only the lines differ between cases.
        const QList<CardContact> contacts = contactsOf("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n");
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.first().values.fio, fio);
        QCOMPARE(contacts.first().values.tel1, tel1);
    }

    // The address's components become its lines, and so does every line break inside one.
    void addressLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("lines");
        // The escaped line break splits the street into two lines, and the escaped commas stay in
        // the text.
        QTest::newRow("escaped line break and commas")
            << QByteArray("ADR:;;ул. Ленина\\, д. 5\\nкв. 12;Москва;;123456;Россия")
            << QStringList{"ул. Ленина, д. 5", "кв. 12", "Москва", "123456", "Россия"};
        // After quoted-printable decoding, the CR LF, the blank line and the lone CR each break
        // lines. Blank lines are dropped and runs of spaces collapse, so the value gives a, b c
        // and d.
        QTest::newRow("CR LF, lone CR, a blank line and spaces")
            << QByteArray("ADR;ENCODING=QUOTED-PRINTABLE:;; a =0D=0A=0D=0Ab  c=0Dd;;;;")
            << QStringList{"a", "b c", "d"};
        // Escaped separators stay literal and do not split the line.
        QTest::newRow("escaped semicolon and backslash stay in the line")
            << QByteArray("ADR:;;a\\;b\\\\c;;;;") << QStringList{"a;b\\c"};
        QTest::newRow("backslash at the end") << QByteArray("ADR:;;x\\") << QStringList{"x\\"};
        // A tab becomes a single space.
        QTest::newRow("tab inside a line") << QByteArray("ADR:;;a\tb;;;;") << QStringList{"a b"};
        // An address with only empty components gives no lines.
        QTest::newRow("only empty components") << QByteArray("ADR:;;;;;;") << QStringList{};
    }

    void addressLines() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, lines);
        const QList<CardContact> contacts = contactsOf("BEGIN:VCARD\r\nFN:A\r\n" + line + "\r\nEND:VCARD\r\n");
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.first().values.adrLines, lines);
    }

    // A skipped contact is dropped whole because its name cannot be stored. In the other rows only
    // the named field is left out.
    void fieldsThatDoNotFitAreLeftOutAndNamed_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QStringList>("fields");
        // A 151-character family name gives the name too long row.
        const QByteArray longName = "N:" + QByteArray(151, 'a') + ";;;;\r\n";
        QTest::newRow("name too long") << longName << true << QStringList{"ФИО"};
        QTest::newRow("name outside 1251") << QByteArray("FN:Zoë 李\r\n") << true << QStringList{"ФИО"};
        QTest::newRow("no name at all") << QByteArray("TEL:1\r\n") << true << QStringList{"ФИО"};
        // Only the 51-character mail is noted. The second mail still fits and is kept.
        QTest::newRow("mail too long") << "FN:A\r\nEMAIL:" + QByteArray(51, 'm') + "\r\nEMAIL:b@c\r\n"
                                       << false << QStringList{"Адрес электронной почты"};
        // The name is decoded as windows-1251 but holds the control byte 0x1d, so it cannot be
        // stored.
        QTest::newRow("name with a control character")
            << QByteArray("FN;CHARSET=windows-1251:\xc0\x1d\xc1\r\n") << true << QStringList{"ФИО"};
        // The NUL comes only from quoted-printable decoding, so the check must run on decoded
        // text.
        QTest::newRow("name with a NUL from quoted-printable")
            << QByteArray("FN;ENCODING=QUOTED-PRINTABLE:A=00B\r\n") << true << QStringList{"ФИО"};
        QTest::newRow("mail with DEL") << QByteArray("FN:A\r\nEMAIL:a\x7f@b\r\n") << false
                                       << QStringList{"Адрес электронной почты"};
        QTest::newRow("phone outside 1251") << QByteArray("FN:A\r\nTEL:☎ 1\r\n") << false << QStringList{"Телефон"};
        QTest::newRow("address too long") << "FN:A\r\nADR:;;" + QByteArray(250, 's') + ";city;;;\r\n"
                                          << false << QStringList{"Почтовый адрес"};
        // Base64 that does not decode loses the photo but not the card.
        QTest::newRow("broken base64 photo")
            << QByteArray("FN:A\r\nPHOTO;ENCODING=b:@@@!!\r\n") << false << QStringList{"Фотография"};
        // An unknown charset gives up that value, and it is noted under its field.
        QTest::newRow("unknown charset") << QByteArray("FN:A\r\nTEL;CHARSET=x-nonsense:1\r\n") << false
                                         << QStringList{"Телефон"};
        QTest::newRow("not a date") << QByteArray("FN:A\r\nBDAY:soon\r\n") << false << QStringList{"Дата рождения"};
    }

    // Every note must carry a reason.
    void fieldsThatDoNotFitAreLeftOutAndNamed() {
        QFETCH(QByteArray, lines);
        QFETCH(bool, skipped);
        QFETCH(QStringList, fields);
        const QList<CardContact> contacts = contactsOf("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n");
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.first().skipped, skipped);
        QCOMPARE(noteFields(contacts.first()), fields);
        for (const FieldNote& note : contacts.first().notes) {
            QVERIFY(!note.reason.isEmpty());
        }
        // For kept contacts the checks show that over-long values were left out rather than cut
        // down to fit.
        if (!skipped) {
            // The rest of the card is kept; nothing was cut to fit.
            QCOMPARE(contacts.first().values.fio, QStringLiteral("A"));
            QVERIFY(contacts.first().values.mail1.size() <= 50);
            QVERIFY(contacts.first().values.adrLines.isEmpty() ||
                    contacts.first().values.adrLines.join(QString()).size() < 255);
        }
    }

    // Columns: the bytes of a file, the cards it must yield and the problems it must report.
    void brokenFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("problems");
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        // The second card has no END, so it is dropped, and two problems are reported.
        QTest::newRow("truncated card") << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nTE")
                                        << 1 << 2;
        // The length 18 is given because the literal holds NUL bytes that would otherwise end it
        // early.
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << 0 << 1;
        // A stray END is reported but does not stop the card after it.
        QTest::newRow("end without begin") << QByteArray("END:VCARD\r\nBEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n") << 1 << 1;
        QTest::newRow("line without a colon")
            << QByteArray("BEGIN:VCARD\r\nFN:A\r\nnonsense\r\nEND:VCARD\r\n") << 1 << 1;
        // The nested card after AGENT is skipped whole, so its END does not close the outer card
        // and no problem arises.
        QTest::newRow("nested agent card skipped")
            << QByteArray("BEGIN:VCARD\r\nFN:A\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\nEND:VCARD\r\n") << 1
            << 0;
        // The nested card closes but the outer one never does, so only the first card is kept and
        // one problem is reported.
        QTest::newRow("unfinished inside a nested card")
            << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nEND:VCARD\r\n")
            << 1 << 1;
        QTest::newRow("text and no card") << QByteArray("hello\r\nworld\r\n") << 0 << 1;
        // The folded continuation turns the marker into a longer line, so the second card never
        // starts and one problem is reported.
        QTest::newRow("marker folded into a longer line")
            << QByteArray("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\n X\r\nFN:B\r\nEND:VCARD\r\n") << 1 << 1;
    }

    void brokenFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, cards);
        QFETCH(int, problems);
        const ParsedFile parsed = parseVCards(file);
        QCOMPARE(parsed.cards.size(), cards);
        QCOMPARE(parsed.problems.size(), problems);
        // Every card kept in these rows is named A, so a card named B would show that the wrong
        // card survived.
        for (const VCard& card : parsed.cards) {
            QCOMPARE(valueText(*card.first(QStringLiteral("FN"))).value_or(QString()), QStringLiteral("A"));
        }
        // The import first passes over a file without making its cards: it must count and note the same.
        VCardReader reader(file);
        int skipped = 0;
        while (reader.skip()) {
            ++skipped;
        }
        // Once skip has returned false, it keeps returning false.
        QVERIFY(!reader.skip());
        QCOMPARE(skipped, cards);
        QCOMPARE(reader.problems().size(), parsed.problems.size());
        // Problems must match one by one, in the same order, in both line number and text.
        for (qsizetype i = 0; i < parsed.problems.size(); ++i) {
            QCOMPARE(reader.problems()[i].line, parsed.problems[i].line);
            QCOMPARE(reader.problems()[i].text, parsed.problems[i].text);
        }
    }

    // A card's properties point into the card's own text: a copy of the card outlives the file, the
    // parse and the card it was copied from.
    void cardsOutliveTheirFile() {
        std::optional<VCard> kept;
        {
            QByteArray file("BEGIN:VCARD\r\nFN:Ан\r\n на\r\nTEL;TYPE=cell:+7 1\r\nEND:VCARD\r\n");
            // value(0) copies the first card out of a temporary parse result that ends with this
            // statement.
            const VCard card = parseVCards(file).cards.value(0);
            kept = card;
            // Overwriting the source buffer would show up in kept if its properties still pointed
            // into it.
            file.fill('x');
        }
        QCOMPARE(kept->properties.size(), 2);
        QCOMPARE(kept->properties[0].rawLine.toByteArray(), QByteArray("FN:Анна"));
        QCOMPARE(kept->properties[0].line, 2);
        QCOMPARE(kept->properties[1].rawLine.toByteArray(), QByteArray("TEL;TYPE=cell:+7 1"));
        QCOMPARE(kept->properties[1].rawValue.toByteArray(), QByteArray("+7 1"));
        QCOMPARE(kept->properties[1].line, 4);
    }

    // Text without a CHARSET is UTF-8 when Qt's decoder reads it without an error, and code page 1251
    // otherwise: the sequences at the edges of UTF-8 and many short mixes of them.
    void textIsUtf8OnlyWhereQtsDecoderReadsIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QByteArray("+7 916 000");
        QTest::newRow("Cyrillic") << QByteArray("\xd0\x90\xd1\x8f");
        QTest::newRow("three bytes") << QByteArray("\xe2\x84\x96");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("largest code point") << QByteArray("\xf4\x8f\xbf\xbf");
        QTest::newRow("past the largest code point") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("overlong two bytes") << QByteArray("\xc0\x80");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf");
        QTest::newRow("overlong four bytes") << QByteArray("\xf0\x8f\xbf\xbf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("cut short at the end") << QByteArray("a\xd0");
        QTest::newRow("cut short before ASCII") << QByteArray("\xe2\x84" "a");
        QTest::newRow("lone continuation byte") << QByteArray("\x80");
        QTest::newRow("byte order mark first") << QByteArray("\xef\xbb\xbf\xd0\x90");
        QTest::newRow("byte order mark inside") << QByteArray("\xd0\x90\xef\xbb\xbf");
        QTest::newRow("code page 1251") << QByteArray("\xc8\xe2\xe0\xed");
        // The literal's terminating NUL is excluded by sizeof minus one, so it is never picked.
        const char alphabet[] = "A \x80\x8f\x90\xa0\xbf\xc0\xc2\xd0\xdf\xe0\xed\xef\xbb\xf0\xf4\xf5\xff";
        // A fixed seed makes the generated rows the same on every run.
        quint32 seed = 12345;
        for (int i = 0; i < 3000; ++i) {
            QByteArray bytes;
            // Lengths cycle from 0 to 8, so the empty value is among the rows.
            for (int length = int(i % 9); length > 0; --length) {
                // This is a linear congruential step. Its high bits are taken because its low bits
                // repeat after short periods.
                seed = seed * 1103515245u + 12345u;
                bytes += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
            }
            QTest::addRow("mix %d", i) << bytes;
        }
    }

    void textIsUtf8OnlyWhereQtsDecoderReadsIt() {
        QFETCH(QByteArray, bytes);
        // A stateless decoder reads the whole value in one call, and hasError then reports any
        // invalid sequence in it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString expected = decoder.decode(bytes);
        if (decoder.hasError()) {
            // When Qt rejects the bytes as UTF-8, the expected text is their windows-1251
            // decoding.
            expected = *decodeCharset(bytes, QStringLiteral("windows-1251"));
        }
        // NOTE carries no CHARSET, so the parser must choose the encoding by itself.
        const ParsedFile parsed = parseVCards("BEGIN:VCARD\r\nNOTE:" + bytes + "\r\nEND:VCARD\r\n");
        QCOMPARE(parsed.cards.size(), 1);
        const std::optional<QString> text = valueText(*parsed.cards.first().first(QStringLiteral("NOTE")));
        QVERIFY(text);
        QCOMPARE(*text, expected);
    }

    // A name keeps single spaces between its words and loses every other white space, as QString's
    // simplified() gives it, whatever spaces of Unicode it holds.
    void namesAreSimplifiedAsQtDoes() {
        // The alphabet mixes letters, a dot, ASCII spaces and several Unicode spaces and
        // separators, so simplified() decides what counts as white space.
        const QString alphabet = QStringLiteral("aЯё. \t\v\f\u0085\u00a0\u1680\u2003\u2028\u2029\u202f\u3000\u200b");
        quint32 seed = 777;
        for (int i = 0; i < 3000; ++i) {
            QString value;
            // Lengths run from 0 to 10, so an empty name is also compared.
            for (int length = i % 11; length > 0; --length) {
                seed = seed * 1103515245u + 12345u;
                value += alphabet[(seed >> 16) % alphabet.size()];
            }
            const QList<CardContact> contacts =
                contactsOf("BEGIN:VCARD\r\nFN:" + value.toUtf8() + "\r\nTEL:1\r\nEND:VCARD\r\n");
            QCOMPARE(contacts.size(), 1);
            // The comparison is made with the contact's name, not with values.fio.
            QCOMPARE(contacts.first().name, value.simplified());
        }
    }

    void longLinesStayLinear() {
        // A photo line of 10 MB, folded as phones fold it, and a quoted-printable value of a megabyte of
        // soft breaks: both must be read whole, in one pass.
        QByteArray photo = QByteArray(10 * 1024 * 1024, 'A');
        QByteArray folded;
        // The photo is split into 74-byte chunks, and each later chunk sits behind CR LF and a
        // space, which unfolding must drop.
        for (qsizetype i = 0; i < photo.size(); i += 74) {
            folded += (i == 0 ? "" : "\r\n ") + photo.mid(i, 74);
        }
        QByteArray softBreaks;
        for (int i = 0; i < 20000; ++i) {
            // Each line has 25 escapes followed by a soft break.
            softBreaks += "=41=42=43=44=45=46=47=48=49=4A=4B=4C=4D=4E=4F=50=51=52=53=54=55=56=57=58=59=\r\n";
        }
        const ParsedFile parsed =
            parseVCards("BEGIN:VCARD\r\nFN:A\r\nPHOTO;ENCODING=b:" + folded +
                        "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:" + softBreaks + "=5A\r\nEND:VCARD\r\n");
        QCOMPARE(parsed.cards.size(), 1);
        // 10 × 1024 × 1024 = 10485760 base64 characters decode to 10485760 / 4 × 3 = 7864320
        // bytes.
        QCOMPARE(valueBytes(*parsed.cards.first().first(QStringLiteral("PHOTO")))->size(), photo.size() / 4 * 3);
        // 20000 lines of 25 bytes each, plus the final =5A, give 500001 bytes.
        QCOMPARE(valueBytes(*parsed.cards.first().first(QStringLiteral("NOTE")))->size(), 20000 * 25 + 1);
    }
};

// Builds the test runner with a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(VCardImportTest)
#include "tst_vcardimport.moc"
