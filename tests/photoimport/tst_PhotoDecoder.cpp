/*
 * Exercises decodeFirstPicture and toRgbImage on sample files and on hand-made bad input. Each
 * test picks or writes a file, decodes it through the library set up once in initTestCase, and
 * then checks either the size, format and sample pixels of the result or which exception ends the
 * attempt. The tests separate content the decoder must not recognise, which ends in
 * picture::CannotLoadPicture, from recognised but broken pictures, which end in the decoder's own
 * error. FakePrograms and a planted output path show that refused content starts no program and
 * writes nothing.
 */
#include "DamagedJpeg.h"
#include "DecoderSetup.h"
#include "FakePrograms.h"
#include "PhotoDecoder.h"
#include "PhotoImporter.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using photoimport::decodeFirstPicture;
using photoimport::toRgbImage;

namespace {

// The macro is pasted next to a string literal, so it must expand to a string literal itself.
QString dataFile(const QString& name) {
    return QStringLiteral(VELLUMAR_TEST_DATA "/photoimport/") + name;
}

// Runs both stages, so each decode test also checks the conversion to plain RGB.
QImage decode(const QString& path) {
    return toRgbImage(decodeFirstPicture(path));
}

// Compares each channel and ignores alpha; a tolerance of 0 demands exact colours.
bool near(QRgb actual, QRgb expected, int tolerance) {
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open or a short write stops the whole run with qFatal, rather than letting a test
    // check the wrong bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// A bitmap header that announces a picture far beyond the decoder's limits, with no pixels behind it.
QByteArray hugeBitmapHeader(qint32 width, qint32 height) {
    // The writes make a 14-byte file header and a 40-byte info header, 54 bytes in all, which
    // matches both the declared file size and the pixel offset; the image size field is 0 and no
    // pixel bytes follow.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Bitmap fields are little-endian, and QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 pixelBytes = 0;
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << pixelBytes;
    out << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

class TestPhotoDecoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesEachFormat_data();
    void decodesEachFormat();
    void convertsToPlainRgb_data();
    void convertsToPlainRgb();
    void refusesForeignContent_data();
    void refusesForeignContent();
    void refusesMissingFile();
    void reportsBrokenPictures_data();
    void reportsBrokenPictures();
    void refusesDamagedJpegs_data();
    void refusesDamagedJpegs();
    void refusesCutOffPictures_data();
    void refusesCutOffPictures();
};

void TestPhotoDecoder::initTestCase() {
    photoimport::initializePhotoDecoder();
}

// Each sample is 16 x 12 in four quadrants: red, green / blue, white.
void TestPhotoDecoder::decodesEachFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tolerance");
    const struct {
        const char* file;
        int tolerance;
    } samples[] = {{"quad.bmp", 0}, {"quad.jpg", 8}, {"quad.gif", 0},  {"quad.tga", 0}, {"quad.tif", 0},
                   {"quad.pcx", 0}, {"quad.png", 0}, {"quad.psd", 0},  {"quad.dds", 0}, {"quad.mng", 0},
                   {"quad.jp2", 8}, {"quad.j2k", 8}, {"photo.png", 8}, {"cmyk.jpg", 8}};
    // Lossless formats must match exactly; JPEG, both JPEG 2000 files and the two photo samples
    // are allowed 8 per channel.
    for (const auto& sample : samples) {
        QTest::newRow(sample.file) << QString::fromLatin1(sample.file) << sample.tolerance;
    }
}

void TestPhotoDecoder::decodesEachFormat() {
    QFETCH(QString, file);
    QFETCH(int, tolerance);
    const QImage image = decode(dataFile(file));
    QCOMPARE(image.size(), QSize(16, 12));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // Each point lies inside its 8 x 6 quadrant, away from the borders where lossy formats blend
    // neighbouring colours.
    QVERIFY(near(image.pixel(3, 2), qRgb(255, 0, 0), tolerance));
    QVERIFY(near(image.pixel(12, 2), qRgb(0, 255, 0), tolerance));
    QVERIFY(near(image.pixel(3, 9), qRgb(0, 0, 255), tolerance));
    QVERIFY(near(image.pixel(12, 9), qRgb(255, 255, 255), tolerance));
}

void TestPhotoDecoder::convertsToPlainRgb_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("pixel");
    // The second frame is blue: only the first may come out.
    QTest::newRow("first frame of an animated gif") << "animated.gif" << QSize(6, 4) << qRgb(255, 0, 0);
    // Half-transparent red: blending over any background would change the colour.
    QTest::newRow("alpha dropped") << "alpha.png" << QSize(4, 4) << qRgb(255, 0, 0);
    QTest::newRow("grey expanded") << "grey.png" << QSize(4, 4) << qRgb(100, 100, 100);
}

void TestPhotoDecoder::convertsToPlainRgb() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QRgb, pixel);
    const QImage image = decode(dataFile(file));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // Every pixel must be exact, not just a sample, so a leaked second frame, a blended alpha or a
    // wrong grey level would show.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(image.pixel(x, y), pixel);
        }
    }
}

void TestPhotoDecoder::refusesForeignContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text named x.jpg") << "x.jpg" << QByteArray("Это не картинка.\n");
    QTest::newRow("svg named x.jpg") << "x.jpg" << svgContent();
    QTest::newRow("svg named x.png") << "x.png" << svgContent();
    QTest::newRow("postscript named x.jpg") << "x.jpg" << postScriptContent();
    QTest::newRow("postscript named x.tga") << "x.tga" << postScriptContent();
    QTest::newRow("msl named x.jpg") << "x.jpg" << QByteArray("MSL");
    QTest::newRow("empty file named x.bmp") << "x.bmp" << QByteArray();
}

void TestPhotoDecoder::refusesForeignContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const FakePrograms programs;
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.png"));
    // For the MSL row the content is built from the planted output path, so a script that ran
    // would leave that file behind.
    const QString path = writeFile(dir, name, content == "MSL" ? mslContent(written) : content);
    QVERIFY_THROWS_EXCEPTION(picture::CannotLoadPicture, decodeFirstPicture(path));
    // Refusal alone is not enough: no outside program may start, and the script's output file must
    // not appear.
    QVERIFY(!programs.anyStarted());
    QVERIFY(!QFile::exists(written));
}

void TestPhotoDecoder::refusesMissingFile() {
    QTemporaryDir dir;
    // A path that does not exist counts as unloadable, like foreign content, not as a decoder
    // error.
    QVERIFY_THROWS_EXCEPTION(picture::CannotLoadPicture, decodeFirstPicture(dir.filePath(QStringLiteral("no.jpg"))));
}

// A recognised file that cannot be decoded ends with the decoder's error, not with "cannot load".
void TestPhotoDecoder::reportsBrokenPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("png signature, garbage")
        << "x.png" << QByteArray("\x89PNG\r\n\x1A\nthis is garbage, not chunks") << QByteArray();
    // Stopped by the limits before any pixel memory is taken, not by the missing pixel data.
    QTest::newRow("30000 x 30000 bitmap")
        << "huge.bmp" << hugeBitmapHeader(30000, 30000) << QByteArray("exceeds limit");
    QTest::newRow("16000 x 16000 bitmap")
        << "big.bmp" << hugeBitmapHeader(16000, 16000) << QByteArray("resources exhausted");
}

void TestPhotoDecoder::reportsBrokenPictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, content);
    // Returning a picture fails the test. The CannotLoadPicture handler stays ahead of the
    // std::exception one, because a base-class handler placed first would also catch a derived
    // type.
    try {
        decodeFirstPicture(path);
        QFAIL("decoded a broken picture");
    } catch (const picture::CannotLoadPicture&) {
        QFAIL("a recognised format was reported as unknown");
    } catch (const std::exception& error) {
        QVERIFY(!QByteArray(error.what()).isEmpty());
        // An empty reason, as in the PNG row, is contained in any text, so there only the
        // non-empty check applies.
        QVERIFY2(QByteArray(error.what()).contains(reason), error.what());
    }
}

// The decoder fills what a damaged JPEG lacks with grey and only warns; the warning makes it unreadable.
void TestPhotoDecoder::refusesDamagedJpegs_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::newRow("sound") << soundJpeg() << true;
    QTest::newRow("truncated") << truncatedJpeg() << false;
    QTest::newRow("corrupt entropy data") << jpegWithCorruptScan() << false;
}

void TestPhotoDecoder::refusesDamagedJpegs() {
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("photo.jpg"), content);
    if (readable) {
        // The sound sample decodes at 96 x 64; the damaged ones must end in CannotLoadPicture.
        QCOMPARE(decode(path).size(), QSize(96, 64));
    } else {
        QVERIFY_THROWS_EXCEPTION(picture::CannotLoadPicture, decodeFirstPicture(path));
    }
}

// A file cut off before its last pixels never comes out as a picture. Photoshop documents are not in
// the list: their decoder reads a cut-off composite without a word, so the cut cannot be told there.
void TestPhotoDecoder::refusesCutOffPictures_data() {
    QTest::addColumn<QString>("file");
    for (const char* file : {"quad.bmp", "quad.jpg", "quad.gif", "quad.tga", "quad.tif", "quad.pcx", "quad.png",
                             "quad.dds", "quad.mng", "quad.jp2", "quad.j2k"}) {
        QTest::newRow(file) << QString::fromLatin1(file);
    }
}

void TestPhotoDecoder::refusesCutOffPictures() {
    QFETCH(QString, file);
    QFile sound(dataFile(file));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    QTemporaryDir dir;
    // Keeps the first 70 percent, rounded down by integer division: a 1000-byte file is cut to 700
    // bytes.
    const QString path = writeFile(dir, file, bytes.left(bytes.size() * 7 / 10));
    // Any std::exception passes, so a cut file may be refused as unknown or fail inside the
    // decoder.
    QVERIFY_THROWS_EXCEPTION(std::exception, decodeFirstPicture(path));
}

QTEST_APPLESS_MAIN(TestPhotoDecoder)
#include "tst_PhotoDecoder.moc"
