/*
 * Tests the sheet model's merged ranges, cell store and styles. A merge is refused with
 * ReportWriterError when it shares any cell with an earlier one, and the merge list is left as it
 * was. An exact repeat of an earlier range is ignored, while touching ranges are all taken, in the
 * order added. Merging empties every covered cell but the top-left one. mergeAt finds the range
 * covering a cell, cells of a row come back in column order, and row styles reach both earlier and
 * later cells.
 */
#include "ReportWriter.h"
#include "SheetModel.h"

#include <QtTest>

#include <algorithm>

using reports::CellRect;
using reports::ReportWriterError;
using reports::SheetModel;

// Lets CellRect serve as a column of a data table.
Q_DECLARE_METATYPE(reports::CellRect)

namespace {

// Rows first, as the model takes them: (firstRow, firstColumn, lastRow, lastColumn).
CellRect cellRect(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow, std::int32_t lastColumn) {
    return CellRect{firstRow, firstColumn, lastRow, lastColumn};
}

// A cell the model never made reads differently from any value it could hold.
QString valueAt(const SheetModel& sheet, std::int32_t row, std::int32_t column) {
    // find gives null for a cell that was never made. A cell emptied by a merge still exists and
    // reads as an empty string.
    const reports::Cell* cell = sheet.cells.find(row, column);
    return cell == nullptr ? QStringLiteral("<no cell>") : cell->value;
}

} // namespace

class TestSheetModel : public QObject {
    Q_OBJECT
private slots:
    // Repeating the exact range adds no second entry and does not clear the value typed into
    // hidden cell (6,1) after the first merge. The model also accepts that write into a hidden
    // cell.
    void mergingTheSameRangeAgainChangesNothing() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.merge(cellRect(5, 1, 7, 1));
        sheet.merge(cellRect(5, 2, 7, 2));
        sheet.setValue(6, 1, QStringLiteral("typed into a hidden cell"));
        sheet.merge(cellRect(5, 1, 7, 1));
        // Merges are kept in the order they were added.
        QCOMPARE(sheet.merges, (std::vector<CellRect>{cellRect(5, 1, 7, 1), cellRect(5, 2, 7, 2)}));
        QCOMPARE(valueAt(sheet, 6, 1), QStringLiteral("typed into a hidden cell"));
    }

    // A range that shares the top-left cell of an earlier merge but is not that range crosses it.
    void rangesCrossingAnEarlierMergeAreRefused_data() {
        QTest::addColumn<CellRect>("second");
        // Every row crosses the first merge, rows 5 to 7 of column 1, in some cell, but none
        // equals it.
        QTest::newRow("same corner, shorter") << cellRect(5, 1, 6, 1);
        QTest::newRow("same corner, longer") << cellRect(5, 1, 9, 1);
        QTest::newRow("same corner, wider") << cellRect(5, 1, 7, 2);
        QTest::newRow("starts inside") << cellRect(6, 1, 8, 1);
        QTest::newRow("ends on the last cell") << cellRect(3, 1, 7, 1);
        // Rows 4 to 8 and columns 1 to 3 hold the whole first range.
        QTest::newRow("covers it") << cellRect(4, 1, 8, 3);
    }
    void rangesCrossingAnEarlierMergeAreRefused() {
        QFETCH(CellRect, second);
        SheetModel sheet(QStringLiteral("s"));
        sheet.merge(cellRect(5, 1, 7, 1));
        QVERIFY_THROWS_EXCEPTION(ReportWriterError, sheet.merge(second));
        // The throw happens before the list changes, so only the first merge remains.
        QCOMPARE(sheet.merges, (std::vector<CellRect>{cellRect(5, 1, 7, 1)}));
    }

    // A refused merge leaves nothing behind: the cells it would have taken stay free for another.
    void aRefusedMergeLeavesItsCellsFree() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.merge(cellRect(5, 1, 7, 1));
        // Rows 7 to 9 share row 7 with the first merge and are refused. Rows 8 to 9 are then
        // taken, so the refusal reserved none of its cells.
        QVERIFY_THROWS_EXCEPTION(ReportWriterError, sheet.merge(cellRect(7, 1, 9, 1)));
        sheet.merge(cellRect(8, 1, 9, 1));
        QCOMPARE(sheet.merges, (std::vector<CellRect>{cellRect(5, 1, 7, 1), cellRect(8, 1, 9, 1)}));
    }

    void mergingKeepsOnlyTheTopLeftValue() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.setValue(5, 3, QStringLiteral("kept"));
        sheet.setValue(6, 3, QStringLiteral("dropped"));
        sheet.setValue(5, 4, QStringLiteral("outside"));
        // Merging rows 5 to 6 of column 3 keeps "kept" and empties (6,3) to an empty string rather
        // than removing it. (5,4) lies outside the range and is untouched.
        sheet.merge(cellRect(5, 3, 6, 3));
        QCOMPARE(valueAt(sheet, 5, 3), QStringLiteral("kept"));
        QCOMPARE(valueAt(sheet, 6, 3), QString());
        QCOMPARE(valueAt(sheet, 5, 4), QStringLiteral("outside"));
    }

    // Every cell of a merged range leads to that range; cells beside and between ranges lead nowhere.
    void mergeAtFindsTheCoveringRange_data() {
        // Merge 0 covers rows 5 to 7 of column 1. Merge 1 covers rows 5 to 6 of columns 3 to 5.
        // Merge 2 covers row 1, columns 1 to 5. Merge 3 covers rows 8 to 9 of column 2.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("merge"); // index in `merges`, or -1
        QTest::newRow("top-left corner") << 5 << 1 << 0;
        QTest::newRow("bottom of a column") << 7 << 1 << 0;
        QTest::newRow("below it") << 8 << 1 << -1;
        QTest::newRow("above it") << 4 << 1 << -1;
        QTest::newRow("between two ranges of a row") << 6 << 2 << -1;
        QTest::newRow("left edge of a block") << 6 << 3 << 1;
        QTest::newRow("bottom-right of a block") << 6 << 5 << 1;
        QTest::newRow("right of a block") << 6 << 6 << -1;
        QTest::newRow("row of a single range") << 1 << 4 << 2;
        // Merge 3 was added last and lies left of merge 1, so the lookup cannot rely on the order
        // ranges were added.
        QTest::newRow("range added left of an earlier one") << 9 << 2 << 3;
        QTest::newRow("row past every range") << 50 << 1 << -1;
    }
    void mergeAtFindsTheCoveringRange() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, merge);
        SheetModel sheet(QStringLiteral("s"));
        sheet.merge(cellRect(5, 1, 7, 1));
        sheet.merge(cellRect(5, 3, 6, 5));
        sheet.merge(cellRect(1, 1, 1, 5));
        sheet.merge(cellRect(8, 2, 9, 2));
        // mergeAt returns a pointer into merges, or null. The found range is compared by value
        // with the indexed entry.
        const CellRect* found = sheet.mergeAt(row, column);
        if (merge < 0) {
            QCOMPARE(found, nullptr);
        } else {
            QVERIFY(found != nullptr);
            QCOMPARE(*found, sheet.merges[static_cast<std::size_t>(merge)]);
        }
    }

    // Ranges that only touch share no cell, so each is taken.
    void touchingRangesAreMerged() {
        SheetModel sheet(QStringLiteral("s"));
        // The ranges share only edges. Column 1 is added after column 2, and the full-width blocks
        // above and below meet all three columns.
        const std::vector<CellRect> ranges{cellRect(5, 2, 7, 2), cellRect(5, 1, 7, 1), cellRect(5, 3, 7, 3),
                                           cellRect(8, 1, 9, 3), cellRect(4, 1, 4, 3)};
        for (const CellRect& range : ranges) {
            sheet.merge(range);
        }
        QCOMPARE(sheet.merges, ranges);
    }

    void cellsOfARowComeInColumnOrder_data() {
        QTest::addColumn<QList<int>>("columns"); // in the order the values are set
        QTest::newRow("left to right") << QList<int>{1, 2, 3, 5};
        QTest::newRow("right to left") << QList<int>{5, 3, 2, 1};
        QTest::newRow("mixed, with a repeat") << QList<int>{3, 1, 5, 3, 2};
    }
    void cellsOfARowComeInColumnOrder() {
        QFETCH(QList<int>, columns);
        SheetModel sheet(QStringLiteral("s"));
        for (const int column : columns) {
            sheet.setValue(4, column, QString::number(column));
        }
        QList<int> sorted = columns;
        std::sort(sorted.begin(), sorted.end());
        // Expected: the distinct columns in ascending order. A repeated column writes the same
        // cell again.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        QList<int> found;
        for (const auto& entry : sheet.cells.cellsOfRow(4)) {
            found.append(entry.column);
            QCOMPARE(entry.cell.value, QString::number(entry.column));
        }
        QCOMPARE(found, sorted);
        // cellCount counts distinct cells. The mixed row {3,1,5,3,2} gives 4.
        QCOMPARE(sheet.cells.cellCount(), static_cast<std::size_t>(sorted.size()));
        // Setting values in row 4 makes no cells in the rows beside it.
        QVERIFY(sheet.cells.cellsOfRow(3).empty());
        QVERIFY(sheet.cells.cellsOfRow(5).empty());
    }

    // A row's style reaches the cells it already has and those it gets later, and no other row.
    void rowStyleReachesEarlierAndLaterCells() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.setValue(5, 2, QStringLiteral("before"));
        sheet.setValue(6, 2, QStringLiteral("next row"));
        // The row style is set after (5,2) exists and before (5,4) is made, and both must get font
        // size 10.
        sheet.styleRow(5, [](reports::CellStyle& style) { style.fontSize = 10; });
        sheet.setValue(5, 4, QStringLiteral("after"));
        // styleRange makes cells (5,1) and (6,1). The one in row 5 also takes that row's size.
        sheet.styleRange(cellRect(5, 1, 6, 1), [](reports::CellStyle& style) { style.bold = true; });
        QCOMPARE(sheet.cells.find(5, 2)->style.fontSize, 10.0);
        QCOMPARE(sheet.cells.find(5, 4)->style.fontSize, 10.0);
        QCOMPARE(sheet.cells.find(5, 1)->style.fontSize, 10.0);
        QVERIFY(sheet.cells.find(5, 1)->style.bold);
        // Row 6 keeps the standard size, even for (6,1), which this range styled bold.
        QCOMPARE(sheet.cells.find(6, 2)->style.fontSize, reports::kStandardFontSize);
        QCOMPARE(sheet.cells.find(6, 1)->style.fontSize, reports::kStandardFontSize);
        // A row style makes no cells of its own: (5,3) was never set or styled.
        QVERIFY(sheet.cells.find(5, 3) == nullptr);
    }

    void mergingABlockClearsEveryHiddenValue() {
        SheetModel sheet(QStringLiteral("s"));
        for (std::int32_t row = 4; row <= 8; ++row) {
            // Columns are set out of order in each row, so the merge cannot rely on cells being
            // added left to right.
            for (const std::int32_t column : {5, 1, 3, 2, 4}) {
                sheet.setValue(row, column, QString::number(row * 10 + column));
            }
        }
        // Rows 5 to 7 and columns 2 to 4 hold nine cells. Eight are emptied, (5,2) keeps 52, and
        // every cell around the block keeps its value.
        sheet.merge(cellRect(5, 2, 7, 4));
        for (std::int32_t row = 4; row <= 8; ++row) {
            for (std::int32_t column = 1; column <= 5; ++column) {
                const bool hidden = cellRect(5, 2, 7, 4).contains(row, column) && !(row == 5 && column == 2);
                QCOMPARE(valueAt(sheet, row, column), hidden ? QString() : QString::number(row * 10 + column));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSheetModel)
#include "tst_sheetmodel.moc"
