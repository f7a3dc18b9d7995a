/*
 * Checks photoimport::fitPhotoSize against a table of original and expected sizes. The table shows
 * the rule: when the width is at least the height, the width becomes 120 and the height is scaled
 * to match; otherwise the height becomes 100. Results are rounded half to even and can be 0.
 */
#include "FitRule.h"

#include <QTest>

class TestFitRule : public QObject {
    Q_OBJECT

private slots:
    void fitsToTheBox_data();
    void fitsToTheBox();
};

void TestFitRule::fitsToTheBox_data() {
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("landscape") << QSize(400, 300) << QSize(120, 90);
    QTest::newRow("portrait") << QSize(300, 400) << QSize(75, 100);
    QTest::newRow("portrait 100x120") << QSize(100, 120) << QSize(83, 100);
    QTest::newRow("640x480") << QSize(640, 480) << QSize(120, 90);
    QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(120, 90);
    QTest::newRow("square") << QSize(1000, 1000) << QSize(120, 120);
    // 110 x 100 is wider than tall, so the width rule applies: 100 × 120 / 110 ≈ 109.1, which
    // rounds to 109 even though it is over 100.
    QTest::newRow("taller than 100") << QSize(110, 100) << QSize(120, 109);
    QTest::newRow("1x1 enlarged") << QSize(1, 1) << QSize(120, 120);
    QTest::newRow("2x1") << QSize(2, 1) << QSize(120, 60);
    QTest::newRow("50x40") << QSize(50, 40) << QSize(120, 96);
    QTest::newRow("80x2 exact 3") << QSize(80, 2) << QSize(120, 3);
    // 5 × 120 / 240 = 2.5 rounds down to the even 2, while 7 × 120 / 48 = 17.5 rounds up to the
    // even 18.
    QTest::newRow("240x5 half to even 2") << QSize(240, 5) << QSize(120, 2);
    QTest::newRow("48x7 half to even 18") << QSize(48, 7) << QSize(120, 18);
    QTest::newRow("16x7 half up to even 52") << QSize(16, 7) << QSize(120, 52);
    QTest::newRow("200x1") << QSize(200, 1) << QSize(120, 1);
    // 120 / 1000 = 0.12 rounds to 0; the rule returns this empty height without failing.
    QTest::newRow("1000x1 rounds to 0") << QSize(1000, 1) << QSize(120, 0);
    // 8 is the larger side, so the height rule applies: 5 × 100 / 8 = 62.5, which rounds to the
    // even 62.
    QTest::newRow("portrait half to even") << QSize(5, 8) << QSize(62, 100);
}

void TestFitRule::fitsToTheBox() {
    QFETCH(QSize, original);
    QFETCH(QSize, fitted);
    QCOMPARE(photoimport::fitPhotoSize(original), fitted);
}

QTEST_APPLESS_MAIN(TestFitRule)
#include "tst_FitRule.moc"
