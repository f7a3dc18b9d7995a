/*
 * Checks that the fast UTF-8 writers, putUtf8 and putCsvField, give byte for byte what their
 * table-driven twins putUtf8ByTable and putCsvFieldByTable give, and that the table agrees with
 * Qt's own UTF-8 for a few sample texts. For each of the 256 byte values, textsAround builds texts
 * that set the byte at each offset of an eight-byte group, and after a sixteen-byte ASCII run.
 * written runs one writer into a buffer that already holds a prefix, so the compared results
 * include it. Every escape mode and both CSV field kinds are covered.
 */
#include "ByteCursor.h"
#include "Utf8Text.h"

#include <QtTest>

#include <string>

using interchange::ByteCursor;
using interchange::TextEscape;

// Needed so TextEscape can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TextEscape)

namespace {

// Letters and plain ASCII are written eight bytes at a time where the processor can, the rest byte by
// byte from a table: the texts around each byte at each place of the eight, short and long, alone and
// after runs of sixteen plain ASCII bytes.
std::vector<std::string> textsAround(char byte) {
    // Eighteen bytes, so the prefixes of 0 to 16 of them put the byte at every offset of two
    // eight-byte groups, and the full copy that follows leaves a tail that is not a whole group.
    const std::string letters = "\xc0\xef \xf0\xff\xc8\xe2\xe0\xed"
                                "7\xcf\xe5\xf2\xf0\xee\xe2 \xff";
    const std::string ascii16 = "abcdefgh@1234567";
    // The byte alone, a run of seven (one short of a group) and exactly one group of eight.
    std::vector<std::string> texts{std::string(1, byte), std::string(7, byte), std::string(8, byte)};
    for (std::size_t at = 0; at <= 16; ++at) {
        // Per offset: the byte inside letters, at the end after letters, ending a short text, and
        // after a sixteen-byte ASCII run followed by a CR LF, which the address mode rewrites, and
        // the rest of the letters; 71 texts per byte in all.
        texts.push_back(letters.substr(0, at) + byte + letters);
        texts.push_back(letters + letters.substr(0, at) + byte);
        texts.push_back(letters.substr(0, at) + byte);
        texts.push_back(ascii16 + letters.substr(0, at) + byte + "\r\n" + letters.substr(at));
    }
    return texts;
}

// What `put` writes after some bytes already there, given the room a field of `text` needs.
template <typename Put> QByteArray written(const std::string& text, Put put) {
    QByteArray out("before:");
    {
        // The inner scope ends the cursor's life before out is returned, so whatever the cursor
        // does when it is destroyed has already happened by then.
        ByteCursor cursor(out, interchange::utf8Room(text.size()) + 2);
        put(cursor);
    }
    return out;
}

} // namespace

class TestUtf8Text : public QObject {
    Q_OBJECT
private slots:
    void fastWayWritesAsTheTable_data() {
        QTest::addColumn<TextEscape>("escape");
        QTest::newRow("as it is") << TextEscape::None;
        QTest::newRow("vCard value") << TextEscape::VCard;
        QTest::newRow("inside CSV quotes") << TextEscape::CsvQuoted;
        QTest::newRow("CSV address") << TextEscape::CsvQuotedAddress;
    }

    void fastWayWritesAsTheTable() {
        QFETCH(TextEscape, escape);
        // The outer loop covers all 256 values; the escape mode comes from the data row.
        for (int byte = 0; byte < 256; ++byte) {
            for (const std::string& text : textsAround(static_cast<char>(byte))) {
                const QByteArray fast =
                    written(text, [&](ByteCursor& out) { interchange::putUtf8(out, text, escape); });
                const QByteArray table =
                    written(text, [&](ByteCursor& out) { interchange::putUtf8ByTable(out, text, escape); });
                // QFAIL with hex dumps instead of QCOMPARE, so a failure names the byte, the input
                // text and both outputs.
                if (fast != table) {
                    QFAIL(qPrintable(QString("byte 0x%1 in %2: %3 against %4")
                                         .arg(byte, 2, 16, QLatin1Char('0'))
                                         .arg(QString::fromLatin1(QByteArray::fromStdString(text).toHex()),
                                              QString::fromLatin1(fast.toHex()), QString::fromLatin1(table.toHex()))));
                }
            }
        }
    }

    void csvFieldsAsTheTable() {
        // Both field kinds: a plain field and an address field.
        for (const bool address : {false, true}) {
            for (int byte = 0; byte < 256; ++byte) {
                for (const std::string& text : textsAround(static_cast<char>(byte))) {
                    const QByteArray fast =
                        written(text, [&](ByteCursor& out) { interchange::putCsvField(out, text, address); });
                    const QByteArray table =
                        written(text, [&](ByteCursor& out) { interchange::putCsvFieldByTable(out, text, address); });
                    QCOMPARE(fast, table);
                }
            }
        }
    }

    // What the table writes, against Qt's own conversion, for a few texts of each kind.
    void tableAgainstQt_data() {
        // The expected field is built from a QString through toUtf8, so Qt's encoder supplies the
        // expected bytes and the table is checked against it.
        QTest::addColumn<QByteArray>("cp1251");
        QTest::addColumn<bool>("address");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << QByteArray("\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2") << false
                               << QString("Иван Петров").toUtf8();
        // A comma alone is enough to make the field quoted.
        QTest::newRow("comma quotes") << QByteArray("a,b") << false << QByteArray("\"a,b\"");
        QTest::newRow("quote doubled") << QByteArray("\xab\"\xbb") << false << QString("\"«\"\"»\"").toUtf8();
        // In an address each of CR LF, a lone CR and a lone LF becomes one LF inside the quotes.
        QTest::newRow("address breaks") << QByteArray("\xf3\xeb. 1\r\n2\r3\n4") << true
                                        << QString("\"ул. 1\n2\n3\n4\"").toUtf8();
        // Outside an address the CR LF is kept as it is, but the field is still quoted.
        QTest::newRow("not an address: breaks kept") << QByteArray("1\r\n2") << false << QByteArray("\"1\r\n2\"");
        QTest::newRow("euro and Ё") << QByteArray("\x88\xa8\xb8") << false << QString("€Ёё").toUtf8();
    }

    void tableAgainstQt() {
        QFETCH(QByteArray, cp1251);
        QFETCH(bool, address);
        QFETCH(QByteArray, field);
        // toStdString copies the raw bytes as they are, with no decoding.
        const std::string text = cp1251.toStdString();
        QCOMPARE(written(text, [&](ByteCursor& out) { interchange::putCsvFieldByTable(out, text, address); }),
                 "before:" + field);
    }
};

// No application object is needed: the writers work on plain byte buffers.
QTEST_APPLESS_MAIN(TestUtf8Text)
#include "tst_utf8text.moc"
