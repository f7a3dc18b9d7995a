#include "Automation.h"
#include "SheetModel.h"

#include <QtTest>

using reports::CellRect;
using reports::SheetModel;
using reports::SpreadsheetError;

Q_DECLARE_METATYPE(reports::CellRect)

namespace {

// Rows first, as the model takes them: (firstRow, firstColumn, lastRow, lastColumn).
CellRect Rect(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow, std::int32_t lastColumn) {
    return CellRect{firstRow, firstColumn, lastRow, lastColumn};
}

} // namespace

class TestSheetModel : public QObject {
    Q_OBJECT
private slots:
    void mergingTheSameRangeAgainChangesNothing() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.Merge(Rect(5, 1, 7, 1));
        sheet.Merge(Rect(5, 2, 7, 2));
        sheet.SetValue(6, 1, QStringLiteral("typed into a hidden cell"));
        sheet.Merge(Rect(5, 1, 7, 1));
        QCOMPARE(sheet.merges, (std::vector<CellRect>{Rect(5, 1, 7, 1), Rect(5, 2, 7, 2)}));
        QCOMPARE(sheet.cells.at({6, 1}).value, QStringLiteral("typed into a hidden cell"));
    }

    // A range that shares the top-left cell of an earlier merge but is not that range crosses it.
    void rangesCrossingAnEarlierMergeAreRefused_data() {
        QTest::addColumn<CellRect>("second");
        QTest::newRow("same corner, shorter") << Rect(5, 1, 6, 1);
        QTest::newRow("same corner, longer") << Rect(5, 1, 9, 1);
        QTest::newRow("same corner, wider") << Rect(5, 1, 7, 2);
        QTest::newRow("starts inside") << Rect(6, 1, 8, 1);
        QTest::newRow("ends on the last cell") << Rect(3, 1, 7, 1);
        QTest::newRow("covers it") << Rect(4, 1, 8, 3);
    }
    void rangesCrossingAnEarlierMergeAreRefused() {
        QFETCH(CellRect, second);
        SheetModel sheet(QStringLiteral("s"));
        sheet.Merge(Rect(5, 1, 7, 1));
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sheet.Merge(second));
        QCOMPARE(sheet.merges, (std::vector<CellRect>{Rect(5, 1, 7, 1)}));
    }

    // A refused merge leaves nothing behind: the cells it would have taken stay free for another.
    void aRefusedMergeLeavesItsCellsFree() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.Merge(Rect(5, 1, 7, 1));
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, sheet.Merge(Rect(7, 1, 9, 1)));
        sheet.Merge(Rect(8, 1, 9, 1));
        QCOMPARE(sheet.merges, (std::vector<CellRect>{Rect(5, 1, 7, 1), Rect(8, 1, 9, 1)}));
    }

    void mergingKeepsOnlyTheTopLeftValue() {
        SheetModel sheet(QStringLiteral("s"));
        sheet.SetValue(5, 3, QStringLiteral("kept"));
        sheet.SetValue(6, 3, QStringLiteral("dropped"));
        sheet.SetValue(5, 4, QStringLiteral("outside"));
        sheet.Merge(Rect(5, 3, 6, 3));
        QCOMPARE(sheet.cells.at({5, 3}).value, QStringLiteral("kept"));
        QCOMPARE(sheet.cells.at({6, 3}).value, QString());
        QCOMPARE(sheet.cells.at({5, 4}).value, QStringLiteral("outside"));
    }
};

QTEST_GUILESS_MAIN(TestSheetModel)
#include "tst_sheetmodel.moc"
