/*
 * Tests resampleMitchell by comparing it with ImageMagick's convert using the Mitchell filter.
 * Each row writes a generated PNG, decodes it with decodeFirstPicture and resizes it to the exact
 * target size. convert resizes the same file into a PNG that is then read back. The sizes must
 * match the target, our result must be RGB888, and no channel may differ from the reference by
 * more than 1.
 */
#include "DecoderSetup.h"
#include "PhotoDecoder.h"
#include "Resample.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Hard edges, thin lines and a gradient: a different filter or support shows at once.
QImage TestPicture(QSize size) {
    // Checker cells are 7 pixels wide and 5 high, with lines every 11 columns and 13 rows. Pixel
    // (0, 0) lies in a light cell and on a line, giving qRgb(230, 255, 0).
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool checker = ((x / 7) + (y / 5)) % 2 == 0;
            const bool line = x % 11 == 0 || y % 13 == 0;
            image.setPixel(x, y,
                           qRgb(checker ? 230 : 20, line ? 255 : (x * 255) / size.width(), (y * 255) / size.height()));
        }
    }
    return image;
}

QImage resizedByConvert(const QString& source, QSize size, const QString& target) {
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        qFatal("ImageMagick's convert is not installed");
    }
    QProcess process;
    // The "!" in the geometry makes convert ignore the aspect ratio, so 100 x 120 becomes exactly
    // 83 x 100. "PNG24:" forces 8-bit RGB output.
    process.start(convert,
                  {source, QStringLiteral("-filter"), QStringLiteral("Mitchell"), QStringLiteral("-resize"),
                   QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()), QStringLiteral("PNG24:") + target});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal("convert failed: %s", process.readAllStandardError().constData());
    }
    // Converted to RGB888 so both images hold the same format when they are compared.
    return QImage(target).convertToFormat(QImage::Format_RGB888);
}

// Returns the largest absolute difference over all channels of all pixels. It walks a's size, so
// the sizes are compared before it is called.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class TestResample : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesMitchellOfTheReference_data();
    void matchesMitchellOfTheReference();
};

void TestResample::initTestCase() {
    photoimport::initializePhotoDecoder();
}

// The rows cover shrinking in both shapes, enlarging, an unchanged size where only the filter can
// differ, and a picture two rows high where the filter's reach passes both edges.
void TestResample::matchesMitchellOfTheReference_data() {
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("target");
    QTest::newRow("shrink landscape") << QSize(400, 300) << QSize(120, 90);
    QTest::newRow("shrink portrait") << QSize(100, 120) << QSize(83, 100);
    QTest::newRow("enlarge") << QSize(50, 40) << QSize(120, 96);
    QTest::newRow("same size") << QSize(120, 90) << QSize(120, 90);
    QTest::newRow("thin") << QSize(80, 2) << QSize(120, 3);
}

void TestResample::matchesMitchellOfTheReference() {
    QFETCH(QSize, original);
    QFETCH(QSize, target);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.png"));
    QVERIFY(TestPicture(original).save(source));
    const QImage ours = photoimport::resampleMitchell(photoimport::decodeFirstPicture(source), target);
    const QImage reference = resizedByConvert(source, target, dir.filePath(QStringLiteral("reference.png")));
    QCOMPARE(ours.size(), target);
    QCOMPARE(reference.size(), target);
    QCOMPARE(ours.format(), QImage::Format_RGB888);
    // A tolerance of 1 allows for rounding. The message prints the largest difference found.
    QVERIFY2(largestDifference(ours, reference) <= 1, qPrintable(QString::number(largestDifference(ours, reference))));
}

QTEST_APPLESS_MAIN(TestResample)
#include "tst_Resample.moc"
