/*
 * Checks the single-byte text rules of the contacts code with QtTest data-driven cases: trimming
 * and lowering bytes, the key used to compare FIO names, joining and splitting stored address
 * lines, and the title taken from a program's file path. Each *_data slot fills a table of rows,
 * and the slot of the same name fetches one row at a time by column name. Inputs stay raw bytes,
 * because the rules act on single bytes.
 */
#include "TextRules.h"

#include <QtTest>

namespace {

// Tests write names as Unicode; the rules work on the code page's bytes.
QByteArray W(const char* latin1Hex) {
    return QByteArray::fromHex(latin1Hex);
}

} // namespace

class TestTextRules : public QObject {
    Q_OBJECT
private slots:
    void trim_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("trimmed");
        QTest::newRow("blanks and tabs") << QByteArray(" \t a b \r\n") << QByteArray("a b");
        // The expected result shows control bytes cut from both ends while 0x7F is kept, as the
        // row after it keeps 0xA0.
        QTest::newRow("control bytes") << QByteArray("\x01\x1F"
                                                     "x"
                                                     "\x7F",
                                                     4)
                                       << QByteArray("x\x7F");
        QTest::newRow("no-break space stays") << W("A041A0") << W("A041A0");
        QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
        QTest::newRow("inside untouched") << QByteArray("a \t b") << QByteArray("a \t b");
        QTest::newRow("capitals inside") << W("20C8C2C0CD20") << W("C8C2C0CD");
    }
    void trim() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, trimmed);
        QCOMPARE(QByteArray::fromStdString(contacts::trim1251(text.toStdString())), trimmed);
        // The list's search keys are made by appending to what is already there.
        std::string appended = "Kept ";
        // appendTrimLower1251 must leave the existing "Kept " prefix in place and add the trimmed,
        // lowered text after it; the expected tail is built from lower1251 of the trimmed row, so
        // the two paths are checked to agree.
        contacts::appendTrimLower1251(text.toStdString(), appended);
        QCOMPARE(QByteArray::fromStdString(appended),
                 QByteArray("Kept ") + QByteArray::fromStdString(contacts::lower1251(trimmed.toStdString())));
    }

    void lowerCasesEveryPair() {
        // Fifteen capital-to-small byte pairs outside the two runs built below; lowering must map
        // each first byte to its second.
        const std::pair<int, int> pairs[] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                                             {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                                             {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
        std::string capitals;
        std::string smalls;
        for (int c = 'A'; c <= 'Z'; ++c) {
            capitals.push_back(static_cast<char>(c));
            smalls.push_back(static_cast<char>(c + 0x20));
        }
        // Like Latin capitals, each byte from 0xC0 to 0xDF lowers by adding 0x20, for example 0xC0
        // to 0xE0.
        for (int c = 0xC0; c <= 0xDF; ++c) {
            capitals.push_back(static_cast<char>(c));
            smalls.push_back(static_cast<char>(c + 0x20));
        }
        for (const auto& [capital, small] : pairs) {
            capitals.push_back(static_cast<char>(capital));
            smalls.push_back(static_cast<char>(small));
        }
        QCOMPARE(contacts::lower1251(capitals), smalls);
        // Lowering already-small bytes must change nothing, so applying it twice is harmless.
        QCOMPARE(contacts::lower1251(smalls), smalls);
    }

    void lowerLeavesOtherBytes() {
        std::string others;
        for (int c = 0; c < 256; ++c) {
            const bool latinCapital = c >= 'A' && c <= 'Z';
            const bool cyrillicCapital =
                (c >= 0xC0 && c <= 0xDF) || QByteArray::fromHex("80818A8C8D8E8FA1A3A5A8AAAFB2BD").contains(char(c));
            if (!latinCapital && !cyrillicCapital) {
                others.push_back(static_cast<char>(c));
            }
        }
        QCOMPARE(contacts::lower1251(others), others);
    }

    void normalizeFio_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        const QByteArray ivanovII = W("C8E2E0EDEEE220C82EC82E");                             // Иванов И.И.
        QTest::newRow("lower, no dots") << ivanovII << W("E8E2E0EDEEE220E8E8") << true;      // иванов ии
        QTest::newRow("capitals, - and /") << ivanovII << W("C8C2C0CDCEC22DC82FC8") << true; // ИВАНОВ-И/И
        QTest::newRow("blanks at ends") << ivanovII << QByteArray("\t ") + ivanovII + " " << true;
        // Underscore and comma are dropped from the key, so "a_b,c" matches "abc".
        QTest::newRow("underscore and comma") << QByteArray("a_b,c") << QByteArray("abc") << true;
        QTest::newRow("tab inside differs") << QByteArray("a\tb") << QByteArray("ab") << false;
        QTest::newRow("no-break space differs") << W("41A042") << QByteArray("AB") << false;
        QTest::newRow("Е and Ё differ") << W("C5") << W("A8") << false;
        // Hyphens are dropped entirely, so a name made only of them matches the empty name.
        QTest::newRow("three hyphens are empty") << QByteArray("---") << QByteArray("") << true;
        // Blanks are trimmed before punctuation is dropped: removing the leading dot leaves the
        // tab inside the key, so ".\tab" does not match "ab".
        QTest::newRow("tab after a removed dot stays") << QByteArray(".\tab") << QByteArray("ab") << false;
    }
    void normalizeFio() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        // Only equality of the two keys is checked, so the rows fix which names match, not the
        // key's exact bytes.
        QCOMPARE(contacts::normalizeFIO(a.toStdString()) == contacts::normalizeFIO(b.toStdString()), equal);
    }

    void addressFromLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("two lines and an empty one")
            << QStringList{"Moscow", "Tverskaya 1", ""} << QByteArray("Moscow\r\nTverskaya 1");
        // Blank lines are dropped at both ends and the joined text is trimmed only at its ends, so
        // " a " keeps its inner trailing blank while "b  " loses both of its blanks.
        QTest::newRow("blank lines around") << QStringList{"", "  ", " a ", "b  ", "", ""} << QByteArray("a \r\nb");
        // An empty line between two filled ones survives as an empty CR LF pair.
        QTest::newRow("inner empty line kept") << QStringList{"a", "", "b"} << QByteArray("a\r\n\r\nb");
        QTest::newRow("nothing") << QStringList{} << QByteArray();
        QTest::newRow("cut at 255") << QStringList{QString(300, 'x')} << QByteArray(255, 'x');
    }
    void addressFromLines() {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, stored);
        std::vector<std::string> bytes;
        for (const QString& line : lines) {
            bytes.push_back(line.toStdString());
        }
        QCOMPARE(QByteArray::fromStdString(contacts::addressFromLines(bytes)), stored);
    }

    void addressLines_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        // A lone CR or a lone LF also ends a line.
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QStringList{"a", "b", "c"};
        QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        // An empty stored value gives no lines, not one empty line.
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void addressLines() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const std::string& line : contacts::addressLines(stored.toStdString())) {
            got.append(QString::fromStdString(line));
        }
        QCOMPARE(got, lines);
    }

    void applicationTitle_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Vellumar"
                               << "Vellumar";
        // The title is the base name without folder or extension, with its first letter capital
        // and the rest lowered.
        QTest::newRow("with folder and extension") << "/opt/book/VELLUMAR.exe"
                                                   << "Vellumar";
        QTest::newRow("tracker") << "/x/NATALOG"
                                 << "Natalog";
        // A dot in the folder name alone is not taken as the start of an extension.
        QTest::newRow("dot in folder only") << "/a.b/Natalog"
                                            << "Natalog";
    }
    void applicationTitle() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(QString::fromStdString(contacts::applicationTitle(file.toStdString())), title);
    }
};

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
