#include "RowHeights.h"
#include "SheetModel.h"

#include <QtTest>

using reports::CellRect;
using reports::CellStyle;
using reports::SheetModel;

namespace {

constexpr double kLine = reports::kStandardRowHeight; // one line of the standard font

// A sheet with one column of `width` characters.
SheetModel oneColumn(double width) {
    SheetModel sheet(QStringLiteral("s"));
    sheet.columnWidths[1] = width;
    return sheet;
}

void wrapRange(SheetModel& sheet, const CellRect& rect) {
    sheet.styleRange(rect, [](CellStyle& style) { style.wrapText = true; });
}

} // namespace

class TestSheetRowHeights : public QObject {
    Q_OBJECT
private slots:
    void cellText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("no break") << QStringLiteral("one line") << QStringLiteral("one line");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
        QTest::newRow("CR before CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("CR at the end") << QStringLiteral("a\r") << QStringLiteral("a\n");
    }
    void cellText() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(reports::cellText(value), text);
    }

    // A wrapped cell needs a line per paragraph, and more for a paragraph wider than its column; a row
    // of one line keeps the standard height and gets no entry. At width 10 a line holds 9 characters.
    void wrappedTextGrowsItsRow_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("lines"); // 1: the standard height
        QTest::newRow("short") << "abc" << true << 1;
        QTest::newRow("breaks without wrapping") << "a\nb\nc" << false << 1;
        QTest::newRow("CR LF is one break") << "a\r\nb" << true << 2;
        QTest::newRow("lone CR") << "a\rb" << true << 2;
        QTest::newRow("CR before CR LF") << "a\r\r\nb" << true << 3;
        QTest::newRow("LF CR") << "a\n\rb" << true << 3;
        QTest::newRow("empty paragraph") << "a\n\nb" << true << 3;
        QTest::newRow("break at the end") << "a\r\n" << true << 2;
        QTest::newRow("exactly one line") << "123456789" << true << 1;
        QTest::newRow("one over") << "1234567890" << true << 2;
        QTest::newRow("long paragraph then a short one") << "1234567890123456789\r\nx" << true << 4;
    }
    void wrappedTextGrowsItsRow() {
        QFETCH(QString, value);
        QFETCH(bool, wrap);
        QFETCH(int, lines);
        SheetModel sheet = oneColumn(10);
        sheet.setValue(3, 1, value);
        if (wrap) {
            wrapRange(sheet, CellRect{3, 1, 3, 1});
        }
        const auto heights = reports::fitRowHeights(sheet);
        if (lines == 1) {
            QVERIFY(!heights.contains(3));
        } else {
            QCOMPARE(heights.at(3), lines * kLine);
        }
    }

    // A value spanning rows spreads what it lacks over those rows; a value that a merge hides is not measured.
    void mergedValuesSpreadOverTheirRows() {
        SheetModel sheet = oneColumn(10);
        sheet.setValue(2, 1, QStringLiteral("a\nb\nc\nd"));
        sheet.setValue(3, 1, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        wrapRange(sheet, CellRect{2, 1, 3, 1});
        sheet.merge(CellRect{2, 1, 3, 1});
        sheet.setValue(3, 1, QStringLiteral("typed into the hidden cell\n\n\n\n\n\n\n"));
        const auto heights = reports::fitRowHeights(sheet);
        QCOMPARE(heights, (std::map<std::int32_t, double>{{2, 2 * kLine}, {3, 2 * kLine}}));
    }

    // Rows given a height keep it, whatever their cells hold, and do not take a merged value's share.
    void setHeightsWin() {
        SheetModel sheet = oneColumn(10);
        sheet.rowHeights[2] = 20;
        sheet.setValue(2, 1, QStringLiteral("a\nb\nc"));
        sheet.setValue(4, 1, QStringLiteral("a\nb\nc\nd\ne"));
        wrapRange(sheet, CellRect{2, 1, 5, 1});
        sheet.merge(CellRect{4, 1, 5, 1});
        sheet.rowHeights[5] = 30;
        const auto heights = reports::fitRowHeights(sheet);
        QCOMPARE(heights.at(2), 20.0);
        QCOMPARE(heights.at(5), 30.0);
        QVERIFY2(heights.at(4) + 30.0 >= 5 * kLine, "the free row of the range takes what the value lacks");
        QCOMPARE(heights.size(), std::size_t{3});
    }

    // Larger type needs taller lines, in proportion to the standard 11 points in a 15-point row.
    void largerTypeNeedsTallerLines() {
        SheetModel sheet = oneColumn(30);
        sheet.setValue(1, 1, QStringLiteral("title"));
        sheet.styleRange(CellRect{1, 1, 1, 1}, [](CellStyle& style) { style.fontSize = 22; });
        QCOMPARE(reports::fitRowHeights(sheet).at(1), 2 * kLine);
    }
};

QTEST_GUILESS_MAIN(TestSheetRowHeights)
#include "tst_sheetrowheights.moc"
