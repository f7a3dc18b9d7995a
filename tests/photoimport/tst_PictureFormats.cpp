/*
 * Tests detectPictureFormat, which takes a file name and the first bytes of a file and returns an
 * optional result holding a PictureFormat and a coder name, and nameMatches, which checks one name
 * against one format. The rows show that content decides the format and the name only chooses
 * among formats whose content passes. Content that fits no listed format gives no value, whatever
 * the name. Sample files are read through headOf, and each test is data-driven, with a _data slot
 * that fills the rows its partner slot fetches.
 */
#include "PictureFormats.h"

#include <QFile>
#include <QTest>

using photoimport::detectPictureFormat;
using photoimport::PictureFormat;

// Registers PictureFormat with the meta-type system so it can be a QTest column type and be read
// back with QFETCH.
Q_DECLARE_METATYPE(PictureFormat)

namespace {

// Reads at most kSignatureLength bytes, the same head length the detector is built around; a
// shorter file gives fewer bytes. A missing sample stops the whole run with qFatal rather than
// failing one row.
QByteArray headOf(const QString& dataFile) {
    // VELLUMAR_TEST_DATA is a string literal from the build, joined to the folder literal at
    // compile time.
    QFile file(QStringLiteral(VELLUMAR_TEST_DATA "/photoimport/") + dataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing test picture %s", qPrintable(dataFile));
    }
    return file.read(photoimport::kSignatureLength);
}

} // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT

private slots:
    void detectsRealFiles_data();
    void detectsRealFiles();
    void refusesContentOutsideTheList_data();
    void refusesContentOutsideTheList();
    void matchesNamesInAnyCase_data();
    void matchesNamesInAnyCase();
};

// Each row gives the sample whose bytes are read, the name passed to the detector (which need not
// be the sample's own name), and the expected format and coder. The coder tells apart two kinds of
// content that share PictureFormat::Jpeg2000: the jp2 sample gives "JP2" and the j2k sample gives
// "J2K".
void TestPictureFormats::detectsRealFiles_data() {
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<QString>("coder");
    QTest::newRow("bmp") << "quad.bmp"
                         << "a.bmp" << PictureFormat::Bmp << "BMP";
    QTest::newRow("jpeg") << "quad.jpg"
                          << "a.jpg" << PictureFormat::Jpeg << "JPEG";
    QTest::newRow("gif") << "quad.gif"
                         << "a.gif" << PictureFormat::Gif << "GIF";
    QTest::newRow("tga") << "quad.tga"
                         << "a.tga" << PictureFormat::Tga << "TGA";
    QTest::newRow("tiff") << "quad.tif"
                          << "a.tiff" << PictureFormat::Tiff << "TIFF";
    QTest::newRow("pcx") << "quad.pcx"
                         << "a.pcx" << PictureFormat::Pcx << "PCX";
    QTest::newRow("png") << "quad.png"
                         << "a.png" << PictureFormat::Png << "PNG";
    // Photoshop content under the pdd extension is still Psd, because pdd is one of that format's
    // names.
    QTest::newRow("psd named pdd") << "quad.psd"
                                   << "a.pdd" << PictureFormat::Psd << "PSD";
    QTest::newRow("dds") << "quad.dds"
                         << "a.dds" << PictureFormat::Dds << "DDS";
    QTest::newRow("mng") << "quad.mng"
                         << "a.mng" << PictureFormat::Mng << "MNG";
    QTest::newRow("jp2 file format") << "quad.jp2"
                                     << "a.jpx" << PictureFormat::Jpeg2000 << "JP2";
    QTest::newRow("jpeg 2000 code stream") << "quad.j2k"
                                           << "a.j2c" << PictureFormat::Jpeg2000 << "J2K";
    // The name only decides among formats whose content passes; content wins over a wrong name.
    QTest::newRow("jpeg named png") << "photo.png"
                                    << "photo.png" << PictureFormat::Jpeg << "JPEG";
    // The name points at JPEG, but BMP content does not pass the JPEG check, so the format follows
    // the content.
    QTest::newRow("bmp named jpg") << "quad.bmp"
                                   << "x.jpg" << PictureFormat::Bmp << "BMP";
    // Both sides agree on Jpeg2000, but the coder still follows the content: a code stream reports
    // "J2K" even under a jp2 name.
    QTest::newRow("code stream named jp2") << "quad.j2k"
                                           << "x.jp2" << PictureFormat::Jpeg2000 << "J2K";
    // A name with no extension at all leaves the choice to content alone.
    QTest::newRow("tga without a name") << "quad.tga"
                                        << "picture" << PictureFormat::Tga << "TGA";
    QTest::newRow("png named tga") << "quad.png"
                                   << "x.tga" << PictureFormat::Png << "PNG";
}

// has_value is checked first so the two dereferences below are valid. The coder is turned into a
// QString from Latin-1 only so it can be compared with the column.
void TestPictureFormats::detectsRealFiles() {
    QFETCH(QString, dataFile);
    QFETCH(QString, name);
    QFETCH(PictureFormat, format);
    QFETCH(QString, coder);
    const auto detected = detectPictureFormat(name, headOf(dataFile));
    QVERIFY(detected.has_value());
    QCOMPARE(detected->format, format);
    QCOMPARE(QString::fromLatin1(detected->coder), coder);
}

// Each name here belongs to a listed format, so these rows show that a fitting name alone never
// produces a match.
void TestPictureFormats::refusesContentOutsideTheList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("text named jpg") << "x.jpg" << QByteArray("hello, this is no picture\n");
    QTest::newRow("svg named jpg") << "x.jpg" << QByteArray("<?xml version=\"1.0\"?><svg xmlns=");
    QTest::newRow("postscript named png") << "x.png" << QByteArray("%!PS-Adobe-3.0\n%%BoundingBox: 0 0");
    QTest::newRow("msl named bmp") << "x.bmp" << QByteArray("<?xml version=\"1.0\"?><image><read");
    // No bytes at all must give no value rather than reading past the head.
    QTest::newRow("empty file") << "x.gif" << QByteArray();
    // A head shorter than the signature it begins must be refused, so a partial match is not
    // enough.
    QTest::newRow("truncated jpeg signature") << "x.jpg" << QByteArray("\xFF\xD8");
    QTest::newRow("BM text") << "x.bmp" << QByteArray("BMW and other cars are fast here");
    // The length 16 is passed explicitly because the literal holds zero bytes, and the const char*
    // constructor would stop at the first one.
    QTest::newRow("webp") << "x.png" << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16);
}

void TestPictureFormats::refusesContentOutsideTheList() {
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QVERIFY(!detectPictureFormat(name, head).has_value());
}

// nameMatches answers for one format at a time; a name that belongs to another format is false,
// not an error.
void TestPictureFormats::matchesNamesInAnyCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<PictureFormat>("format");
    QTest::addColumn<bool>("matches");
    QTest::newRow("upper") << "PHOTO.JPG" << PictureFormat::Jpeg << true;
    QTest::newRow("mixed jfif") << "photo.JfIf" << PictureFormat::Jpeg << true;
    QTest::newRow("jif") << "photo.jif" << PictureFormat::Jpeg << true;
    QTest::newRow("jpc") << "scan.jpc" << PictureFormat::Jpeg2000 << true;
    QTest::newRow("tiff") << "scan.Tiff" << PictureFormat::Tiff << true;
    // Only the last extension counts: "photo.jpg.txt" ends in txt, so it is not a JPEG name.
    QTest::newRow("extension inside the name") << "photo.jpg.txt" << PictureFormat::Jpeg << false;
    // Without a dot, a name ending in the same letters has no extension and does not match.
    QTest::newRow("no dot") << "xjpg" << PictureFormat::Jpeg << false;
    QTest::newRow("other format") << "photo.png" << PictureFormat::Jpeg << false;
}

void TestPictureFormats::matchesNamesInAnyCase() {
    QFETCH(QString, name);
    QFETCH(PictureFormat, format);
    QFETCH(bool, matches);
    QCOMPARE(photoimport::nameMatches(format, name), matches);
}

// Runs without an application object, since detection and name matching need no widgets or event
// loop.
QTEST_APPLESS_MAIN(TestPictureFormats)
#include "tst_PictureFormats.moc"
