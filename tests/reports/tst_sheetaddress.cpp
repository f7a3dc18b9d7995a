/*
 * Checks that column numbers become letter names counted from A without a zero digit, so 26 is Z,
 * 27 is AA, 52 is AZ and 703 is AAA. Cell names join the letters and the row, and range names join
 * two corners with a colon.
 */
#include "CellAddress.h"

#include <QtTest>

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
        // The sheet's largest column and row give XFD1048576.
        QTest::newRow("last cell of a sheet") << reports::kMaxColumn << reports::kMaxRow << "XFD1048576";
    }
    void cellNames() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, name);
        QCOMPARE(reports::cellName(column, row), name);
        // Both ways of building a name must agree.
        QCOMPARE(reports::columnLetters(column) + QString::number(row), name);
    }

    void rangeNamesJoinTheirCorners() {
        QCOMPARE(reports::rangeName(1, 4, 5, 10017), QStringLiteral("A4:E10017"));
        // Corners are kept in the order given and are not swapped. Column 28 is AB, and the second
        // corner above and to the left is still written second.
        QCOMPARE(reports::rangeName(28, 9, 3, 2), QStringLiteral("AB9:C2"));
    }
};

QTEST_GUILESS_MAIN(TestSheetAddress)
#include "tst_sheetaddress.moc"
