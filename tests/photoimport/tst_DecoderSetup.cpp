/*
 * Checks the policy and limits that photoimport::initializePhotoDecoder sets in the image library.
 * initTestCase applies that setup once, and every later slot queries the library's global coder,
 * delegate and resource state, so the slots depend on that first call rather than on each other.
 * mayRead and mayWrite ask the coder policy domain for read or write rights on one coder name, and
 * the data-driven slots pair a coder with its expected answers. Forced reads and a repeated setup
 * call show that the policy holds even when it is misused.
 */
#include "DecoderSetup.h"
#include "FakePrograms.h"

#include <Magick++.h>

#include <QFile>
#include <QTest>

namespace {

// True only when the policy grants read rights for the named coder; any other answer, including
// MagickFalse, counts as refused.
bool mayRead(const char* coder) {
    return MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, coder) ==
           MagickCore::MagickTrue;
}

// Same query with write rights, so a coder that may only be read can be told apart from one that
// may also be written.
bool mayWrite(const char* coder) {
    return MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::WritePolicyRights, coder) ==
           MagickCore::MagickTrue;
}

} // namespace

// The second wall: even when the decoder is handed foreign content with its coder forced, the policy set
// at start refuses it.
class TestDecoderSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void allowsTheElevenFormats_data();
    void allowsTheElevenFormats();
    void refusesEverythingElse_data();
    void refusesEverythingElse();
    void refusesDelegates();
    void refusesForcedForeignReads_data();
    void refusesForcedForeignReads();
    void setsResourceLimits();
    void secondCallChangesNothing();
};

void TestDecoderSetup::initTestCase() {
    photoimport::initializePhotoDecoder();
}

void TestDecoderSetup::allowsTheElevenFormats_data() {
    QTest::addColumn<QByteArray>("coder");
    // Each of these twelve coder names must pass mayRead; JPEG 2000 appears twice, as JP2 and as
    // J2K.
    for (const char* coder : {"BMP", "JPEG", "GIF", "TGA", "TIFF", "PCX", "PNG", "PSD", "DDS", "MNG", "JP2", "J2K"}) {
        QTest::newRow(coder) << QByteArray(coder);
    }
}

void TestDecoderSetup::allowsTheElevenFormats() {
    QFETCH(QByteArray, coder);
    QVERIFY(mayRead(coder.constData()));
}

void TestDecoderSetup::refusesEverythingElse_data() {
    QTest::addColumn<QByteArray>("coder");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("writable");
    for (const char* coder : {"SVG", "MSVG", "MSL", "MVG", "PS", "EPS", "PDF", "TXT", "TEXT", "URL", "HTTPS",
                              "EPHEMERAL", "LABEL", "XC", "WEBP", "PSB"}) {
        // Each foreign coder must be refused both ways; the rows after the loop reuse the same
        // columns for coders that stay readable, so one slot checks both refusal and permission.
        QTest::newRow(coder) << QByteArray(coder) << false << false;
    }
    // PNG may be decoded but never written.
    QTest::newRow("PNG read only") << QByteArray("PNG") << true << false;
    // BMP3 and JPEG also keep write rights, which are the two forms a stored photo is written in.
    QTest::newRow("BMP3 written as photo") << QByteArray("BMP3") << true << true;
    QTest::newRow("JPEG written as photo") << QByteArray("JPEG") << true << true;
}

void TestDecoderSetup::refusesEverythingElse() {
    QFETCH(QByteArray, coder);
    QFETCH(bool, readable);
    QFETCH(bool, writable);
    QCOMPARE(mayRead(coder.constData()), readable);
    QCOMPARE(mayWrite(coder.constData()), writable);
}

void TestDecoderSetup::refusesDelegates() {
    // Execute rights in the delegate domain would let the library start an outside program; each
    // listed delegate must report MagickFalse, and its name is printed if it does not.
    for (const char* delegate : {"ps:alpha", "svg", "https:decode", "mpeg:decode", "eps"}) {
        QVERIFY2(MagickCore::IsRightsAuthorized(MagickCore::DelegatePolicyDomain, MagickCore::ExecutePolicyRights,
                                                delegate) == MagickCore::MagickFalse,
                 delegate);
    }
}

void TestDecoderSetup::refusesForcedForeignReads_data() {
    QTest::addColumn<QByteArray>("coder");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("svg") << QByteArray("SVG") << svgContent();
    QTest::newRow("postscript") << QByteArray("PS") << postScriptContent();
    QTest::newRow("text") << QByteArray("TXT") << QByteArray("hello\n");
}

void TestDecoderSetup::refusesForcedForeignReads() {
    QFETCH(QByteArray, coder);
    QFETCH(QByteArray, content);
    // FakePrograms lives across the read, so anyStarted can tell whether any outside program was
    // launched during it.
    const FakePrograms programs;
    Magick::Image image;
    image.quiet(true);
    // Forcing the coder by name skips format detection, so only the policy is left to stop the
    // read.
    image.magick(coder.toStdString());
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             image.read(Magick::Blob(content.constData(), static_cast<size_t>(content.size()))));
    QVERIFY(!programs.anyStarted());
}

void TestDecoderSetup::setsResourceLimits() {
    // Only upper bounds are checked, so a stricter limit also passes. 1ULL << 30 is 1 GiB of
    // memory and 2ULL << 30 is 2 GiB of disk.
    QVERIFY(MagickCore::GetMagickResourceLimit(MagickCore::WidthResource) <= 16384);
    QVERIFY(MagickCore::GetMagickResourceLimit(MagickCore::HeightResource) <= 16384);
    QVERIFY(MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource) <= (1ULL << 30));
    QVERIFY(MagickCore::GetMagickResourceLimit(MagickCore::DiskResource) <= (2ULL << 30));
}

void TestDecoderSetup::secondCallChangesNothing() {
    // Calling the setup again must not loosen the policy: JPEG stays readable and SVG stays
    // refused.
    photoimport::initializePhotoDecoder();
    QVERIFY(mayRead("JPEG"));
    QVERIFY(!mayRead("SVG"));
}

// No application object is created, since these checks touch only the image library.
QTEST_APPLESS_MAIN(TestDecoderSetup)
#include "tst_DecoderSetup.moc"
