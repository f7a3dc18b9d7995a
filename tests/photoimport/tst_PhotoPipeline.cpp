/*
 * Checks photoimport::importPhotoFile, which decodes a file, fits it into the photo box and
 * sharpens it, and how its result is stored through the photo file functions. The expected output
 * of the whole pipeline is rebuilt from its separate steps, decodeFirstPicture, resampleMitchell
 * and sharpenBitmap, so any change in their order or strength shows up. Pictures that are too thin
 * after fitting are generated on the fly and must be refused, and the editor's importer must give
 * the same image as the pipeline.
 */
#include "DecoderSetup.h"
#include "MagickPhotoImporter.h"
#include "PhotoDecoder.h"
#include "PhotoFile.h"
#include "PhotoPipeline.h"
#include "Resample.h"
#include "SharpenBitmap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using photoimport::importPhotoFile;

namespace {

QString dataFile(const QString& name) {
    return QStringLiteral(VELLUMAR_TEST_DATA "/photoimport/") + name;
}

// Writes a flat-coloured PNG named after its size, for example 240x5.png, and stops the run with
// qFatal if saving fails.
QString savePicture(const QTemporaryDir& dir, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(qRgb(40, 160, 90));
    const QString path = dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
    if (!image.save(path)) {
        qFatal("cannot save %s", qPrintable(path));
    }
    return path;
}

QByteArray firstBytes(const QString& path, int count) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

} // namespace

class TestPhotoPipeline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsEachPicture_data();
    void fitsEachPicture();
    void resamplesThenSharpens();
    void refusesTooThinResults_data();
    void refusesTooThinResults();
    void refusesUnknownContent();
    void importsThroughTheEditorInterface();
    void storesTheResultAsEitherKind();
};

void TestPhotoPipeline::initTestCase() {
    photoimport::initializePhotoDecoder();
}

void TestPhotoPipeline::fitsEachPicture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("16x12 png") << "quad.png" << QSize(120, 90);
    QTest::newRow("jpeg 2000") << "quad.jp2" << QSize(120, 90);
    QTest::newRow("6x4 gif") << "animated.gif" << QSize(120, 80);
    // The 4 x 4 square takes the width rule and becomes 120 x 120.
    QTest::newRow("4x4 png with alpha") << "alpha.png" << QSize(120, 120);
}

void TestPhotoPipeline::fitsEachPicture() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage photo = importPhotoFile(dataFile(file));
    QCOMPARE(photo.size(), size);
    QCOMPARE(photo.format(), QImage::Format_RGB888);
}

void TestPhotoPipeline::resamplesThenSharpens() {
    const QString path = dataFile(QStringLiteral("quad.tga"));
    // The decoded 16 x 12 picture is resampled straight to 120 x 90, then sharpened with strength
    // 3.0 into expected.
    const QImage resampled = photoimport::resampleMitchell(photoimport::decodeFirstPicture(path), QSize(120, 90));
    QImage expected;
    photoimport::sharpenBitmap(resampled, expected, 3.0F);
    const QImage photo = importPhotoFile(path);
    QCOMPARE(photo, expected);
    // Sharpening must change the image, yet the left-edge pixel at (0, 45) still matches the
    // resampled one.
    QVERIFY(photo != resampled);
    QCOMPARE(photo.pixel(0, 45), resampled.pixel(0, 45));
}

void TestPhotoPipeline::refusesTooThinResults_data() {
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("fitted");
    // An invalid QSize marks a row that must be refused; 80 x 2 fits to 120 x 3, the thinnest
    // result still accepted.
    QTest::newRow("240x5 fits to 120x2") << QSize(240, 5) << QSize();
    QTest::newRow("200x1 fits to 120x1") << QSize(200, 1) << QSize();
    QTest::newRow("1000x1 fits to 120x0") << QSize(1000, 1) << QSize();
    QTest::newRow("80x2 fits to 120x3") << QSize(80, 2) << QSize(120, 3);
}

void TestPhotoPipeline::refusesTooThinResults() {
    QFETCH(QSize, original);
    QFETCH(QSize, fitted);
    QTemporaryDir dir;
    const QString path = savePicture(dir, original);
    if (fitted.isValid()) {
        QCOMPARE(importPhotoFile(path).size(), fitted);
        return;
    }
    try {
        importPhotoFile(path);
        QFAIL("a picture thinner than 3 pixels was sharpened");
    } catch (const std::runtime_error& error) {
        // The refusal must be a std::runtime_error with exactly this text; any other exception
        // type escapes the handler and fails the test.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Bitmap must be at least 3x3"));
    }
}

void TestPhotoPipeline::refusesUnknownContent() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some text\n");
    file.close();
    // Text under a .jpg name is not recognised, and the pipeline passes CannotLoadPicture on
    // unchanged.
    QVERIFY_THROWS_EXCEPTION(picture::CannotLoadPicture, importPhotoFile(path));
}

void TestPhotoPipeline::importsThroughTheEditorInterface() {
    const auto importer = photoimport::createPhotoImporter();
    const QString path = dataFile(QStringLiteral("quad.bmp"));
    // The importer handed to the editor must give exactly the pipeline's image for the same file.
    QCOMPARE(importer->importPhoto(path), importPhotoFile(path));
}

// A new import is a plain bitmap and is stored as a Windows bitmap; a stored photo read back is a JPEG
// picture, and a later import that only replaces its pixels is stored as JPEG data.
void TestPhotoPipeline::storesTheResultAsEitherKind() {
    QTemporaryDir dir;
    const std::string photoPath = dir.filePath(QStringLiteral("1.jpg")).toStdString();
    picture::writePhotoFile({picture::PictureKind::Bitmap, importPhotoFile(dataFile(QStringLiteral("quad.png")))},
                            photoPath);
    // BM marks the Windows bitmap written for a Bitmap-kind picture.
    QCOMPARE(firstBytes(QString::fromStdString(photoPath), 2), QByteArray("BM"));
    picture::Picture stored = picture::readPhotoFile(photoPath);
    // The bitmap file reads back as a JPEG-kind picture.
    QCOMPARE(stored.kind, picture::PictureKind::Jpeg);
    stored.image = importPhotoFile(dataFile(QStringLiteral("animated.gif")));
    picture::writePhotoFile(stored, photoPath);
    // Only the pixels changed, so the JPEG kind now writes JPEG data, starting FF D8 FF.
    QCOMPARE(firstBytes(QString::fromStdString(photoPath), 3), QByteArray("\xFF\xD8\xFF"));
    QCOMPARE(picture::readPhotoFile(photoPath).image.size(), QSize(120, 80));
}

QTEST_APPLESS_MAIN(TestPhotoPipeline)
#include "tst_PhotoPipeline.moc"
