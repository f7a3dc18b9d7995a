/*
 * Tests sharpenBitmap with kSharpenAmount. In these tests the result comes back as an RGB888
 * picture of the source's size, whatever format went in. Each inner pixel is computed from itself
 * and its four direct neighbours with clamping to 0–255, border pixels are copied, and a uniform
 * picture is left as it is. Passing one picture as both source and result gives the same pixels as
 * passing two. Any side under 3 raises std::runtime_error and leaves the result untouched.
 */
#include "SharpenBitmap.h"

#include <QTest>

#include <stdexcept>

using photoimport::sharpenBitmap;

namespace {

// A 3x3 picture: the centre, its four direct neighbours, and corners the filter must not look at.
QImage cross(QRgb centre, QRgb up, QRgb left, QRgb right, QRgb down) {
    // Filled white so the corners hold 255, far from the neighbour values used; a filter that read
    // them would change the expected centre.
    QImage image(3, 3, QImage::Format_RGB888);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(1, 1, centre);
    image.setPixel(1, 0, up);
    image.setPixel(0, 1, left);
    image.setPixel(2, 1, right);
    image.setPixel(1, 2, down);
    return image;
}

// Every channel value differs from its neighbours, so copied borders and computed inner pixels differ.
QImage pattern(int width, int height) {
    // Formulas taken modulo 256 give neighbouring pixels different values in every channel, so
    // copied and computed pixels can be told apart.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 53 + y * 29) % 256, (x * 17 + y * 101) % 256, (x * y * 7 + 3) % 256));
        }
    }
    return image;
}

} // namespace

class TestSharpenBitmap : public QObject {
    Q_OBJECT

private slots:
    void sharpensTheCentre_data();
    void sharpensTheCentre();
    void leavesUniformAreas_data();
    void leavesUniformAreas();
    void copiesTheBorder();
    void readsTheSourceOnly();
    void acceptsOtherPixelFormats();
    void refusesSmallPictures_data();
    void refusesSmallPictures();
};

// One channel per column of the vectors: red, green and blue each carry their own case.
void TestSharpenBitmap::sharpensTheCentre_data() {
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QRgb>("expected");
    // Red rises from 100 to 180 where each neighbour is 50 lower. Green falls below 0 and blue
    // rises past 255, so both are clamped.
    QTest::newRow("180, clamped 0 and 255")
        << cross(qRgb(100, 50, 200), qRgb(50, 100, 100), qRgb(50, 100, 100), qRgb(50, 100, 100), qRgb(50, 100, 100))
        << qRgb(180, 0, 255);
    // Three red neighbours equal the centre and one is 0, so only one term pulls red up to 179.
    // Green rises from 10 to 26 against neighbours of 0.
    QTest::newRow("179, 26, each term rounded")
        << cross(qRgb(128, 10, 0), qRgb(128, 0, 0), qRgb(128, 0, 0), qRgb(128, 0, 0), qRgb(0, 0, 0))
        << qRgb(179, 26, 0);
}

void TestSharpenBitmap::sharpensTheCentre() {
    QFETCH(QImage, source);
    QFETCH(QRgb, expected);
    // A null QImage goes in; sharpenBitmap fills it with a picture of the right size and format.
    QImage result;
    sharpenBitmap(source, result, photoimport::kSharpenAmount);
    QCOMPARE(result.format(), QImage::Format_RGB888);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.pixel(1, 1), expected);
}

void TestSharpenBitmap::leavesUniformAreas_data() {
    QTest::addColumn<int>("value");
    // Both ends of the range, values next to them and the middle: with no difference between
    // neighbours, each must come back unchanged.
    for (const int value : {0, 1, 2, 3, 127, 128, 200, 254, 255}) {
        QTest::addRow("%d", value) << value;
    }
}

void TestSharpenBitmap::leavesUniformAreas() {
    QFETCH(int, value);
    QImage source(5, 4, QImage::Format_RGB888);
    source.fill(qRgb(value, value, value));
    QImage result;
    sharpenBitmap(source, result, photoimport::kSharpenAmount);
    // QImage equality compares size, format and every pixel.
    QCOMPARE(result, source);
}

void TestSharpenBitmap::copiesTheBorder() {
    // At 7 x 5 the border is rows 0 and 4 and columns 0 and 6.
    const QImage source = pattern(7, 5);
    QImage result;
    sharpenBitmap(source, result, photoimport::kSharpenAmount);
    for (int x = 0; x < source.width(); ++x) {
        QCOMPARE(result.pixel(x, 0), source.pixel(x, 0));
        QCOMPARE(result.pixel(x, 4), source.pixel(x, 4));
    }
    for (int y = 0; y < source.height(); ++y) {
        QCOMPARE(result.pixel(0, y), source.pixel(0, y));
        QCOMPARE(result.pixel(6, y), source.pixel(6, y));
    }
    // One inner pixel must change; otherwise copying the whole picture would pass the border
    // checks.
    QVERIFY(result.pixel(3, 2) != source.pixel(3, 2));
}

// A filter that wrote into what it still reads would give other values when Src and Dst are one picture.
void TestSharpenBitmap::readsTheSourceOnly() {
    const QImage source = pattern(9, 6);
    QImage separate;
    sharpenBitmap(source, separate, photoimport::kSharpenAmount);
    // same shares source's data until it is written, so the check after the call also shows that
    // source was not changed.
    QImage same = source;
    sharpenBitmap(same, same, photoimport::kSharpenAmount);
    QCOMPARE(same, separate);
    // source must still equal a freshly built pattern.
    QCOMPARE(source, pattern(9, 6));
}

void TestSharpenBitmap::acceptsOtherPixelFormats() {
    const QImage source =
        cross(qRgb(100, 50, 200), qRgb(50, 100, 100), qRgb(50, 100, 100), qRgb(50, 100, 100), qRgb(50, 100, 100));
    QImage result;
    // ARGB32 input gives an RGB888 result with the same centre value as the RGB888 case.
    sharpenBitmap(source.convertToFormat(QImage::Format_ARGB32), result, photoimport::kSharpenAmount);
    QCOMPARE(result.format(), QImage::Format_RGB888);
    QCOMPARE(result.pixel(1, 1), qRgb(180, 0, 255));
}

void TestSharpenBitmap::refusesSmallPictures_data() {
    QTest::addColumn<QSize>("size");
    // Each side must be at least 3: 120 wide but 2 high is refused, as is an empty picture.
    QTest::newRow("2 wide") << QSize(2, 5);
    QTest::newRow("2 high") << QSize(120, 2);
    QTest::newRow("1 high") << QSize(120, 1);
    QTest::newRow("empty") << QSize(0, 0);
}

void TestSharpenBitmap::refusesSmallPictures() {
    QFETCH(QSize, size);
    QImage source(size, QImage::Format_RGB888);
    source.fill(Qt::gray);
    // The result is filled red beforehand so any write to it would show.
    QImage result(4, 4, QImage::Format_RGB888);
    result.fill(Qt::red);
    const QImage before = result;
    try {
        sharpenBitmap(source, result, photoimport::kSharpenAmount);
        // Reached only if sharpenBitmap returns instead of throwing.
        QFAIL("no error raised");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Bitmap must be at least 3x3"));
    }
    // After the throw, result must still be the red 4 x 4 picture.
    QCOMPARE(result, before);
}

// Runs without an application object; only QImage is used.
QTEST_APPLESS_MAIN(TestSharpenBitmap)
#include "tst_SharpenBitmap.moc"
