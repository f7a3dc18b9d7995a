#include "CellAddress.h"

#include <QtTest>

#include <optional>

using reports::CellRect;

Q_DECLARE_METATYPE(std::optional<reports::CellRect>)

namespace {

// Rows first, as the model takes them: (firstRow, firstColumn, lastRow, lastColumn).
std::optional<CellRect> rect(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow,
                             std::int32_t lastColumn) {
    return CellRect{firstRow, firstColumn, lastRow, lastColumn};
}

} // namespace

class TestSheetAddress : public QObject {
    Q_OBJECT
private slots:
    void cellNames_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("first cell") << 1 << 1 << "A1";
        QTest::newRow("last single letter") << 26 << 7 << "Z7";
        QTest::newRow("first two letters") << 27 << 10 << "AA10";
        QTest::newRow("Z as the last of two letters") << 52 << 3 << "AZ3";
        QTest::newRow("second letter wraps") << 53 << 3 << "BA3";
        QTest::newRow("last two letters") << 702 << 99 << "ZZ99";
        QTest::newRow("first three letters") << 703 << 100 << "AAA100";
        QTest::newRow("last cell of a sheet") << reports::kMaxColumn << reports::kMaxRow << "XFD1048576";
    }
    void cellNames() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, name);
        QCOMPARE(reports::cellName(column, row), name);
        QCOMPARE(reports::columnLetters(column) + QString::number(row), name);
        QCOMPARE(reports::parseRange(name), rect(row, column, row, column));
    }

    void rangeNamesJoinTheirCorners() {
        QCOMPARE(reports::rangeName(1, 4, 5, 10017), QStringLiteral("A4:E10017"));
        QCOMPARE(reports::rangeName(28, 9, 3, 2), QStringLiteral("AB9:C2"));
    }

    void parseRange_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<CellRect>>("rect");
        QTest::newRow("one cell") << "B7" << rect(7, 2, 7, 2);
        QTest::newRow("range") << "A5:E17" << rect(5, 1, 17, 5);
        QTest::newRow("corners the other way round") << "E5:A17" << rect(5, 1, 17, 5);
        QTest::newRow("small letters") << "b7:c9" << rect(7, 2, 9, 3);
        QTest::newRow("whole sheet") << "A1:XFD1048576" << rect(1, 1, reports::kMaxRow, reports::kMaxColumn);
        QTest::newRow("one final line feed, as a pattern's end lets through") << "A1:B2\n" << rect(1, 1, 2, 2);
        QTest::newRow("dotless i upper-cases to I") << QStringLiteral("ı1") << rect(1, 9, 1, 9);
        QTest::newRow("ligature ff upper-cases to FF") << QStringLiteral("ﬀ2") << rect(2, 162, 2, 162);
        QTest::newRow("column past the last") << "XFE1" << std::optional<CellRect>();
        QTest::newRow("row past the last") << "A1048577" << std::optional<CellRect>();
        QTest::newRow("eight digits") << "A10000000" << std::optional<CellRect>();
        QTest::newRow("four letters") << "AAAA1" << std::optional<CellRect>();
        QTest::newRow("row zero") << "A0" << std::optional<CellRect>();
        QTest::newRow("leading zero") << "A01" << std::optional<CellRect>();
        QTest::newRow("no row") << "A" << std::optional<CellRect>();
        QTest::newRow("no column") << "7" << std::optional<CellRect>();
        QTest::newRow("empty") << "" << std::optional<CellRect>();
        QTest::newRow("leading blank") << " A1" << std::optional<CellRect>();
        QTest::newRow("trailing blank") << "A1 " << std::optional<CellRect>();
        QTest::newRow("two line feeds") << "A1\n\n" << std::optional<CellRect>();
        QTest::newRow("carriage return") << "A1\r" << std::optional<CellRect>();
        QTest::newRow("line feed inside") << "A1\n:B2" << std::optional<CellRect>();
        QTest::newRow("colon without a second cell") << "A1:" << std::optional<CellRect>();
        QTest::newRow("second cell without a row") << "A1:B" << std::optional<CellRect>();
        QTest::newRow("three corners") << "A1:B2:C3" << std::optional<CellRect>();
        QTest::newRow("full-width letter") << QStringLiteral("Ａ1") << std::optional<CellRect>();
        QTest::newRow("full-width digit") << QStringLiteral("A１") << std::optional<CellRect>();
        QTest::newRow("Cyrillic А") << QStringLiteral("А1") << std::optional<CellRect>();
    }
    void parseRange() {
        QFETCH(QString, address);
        QFETCH(std::optional<CellRect>, rect);
        QCOMPARE(reports::parseRange(address), rect);
    }
};

QTEST_GUILESS_MAIN(TestSheetAddress)
#include "tst_sheetaddress.moc"
