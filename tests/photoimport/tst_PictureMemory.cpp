/*
 * Tests the picture memory routines acquirePictureMemory and releasePictureMemory and checks that
 * the photo decoder allocates through them once initializePhotoDecoder has run, which initTestCase
 * does before every other slot. In the rows shown, blocks below kLargeBlockBytes are expected at
 * the alignment asked for, larger ones on a kHugePageBytes boundary, and, where the kernel offers
 * transparent huge pages, in a mapping marked for them. The last test decodes a generated JPEG
 * through the same allocator and compares every byte with ImageMagick's convert run in a separate
 * process. The helpers read the process's mappings from /proc, write the test photograph and pack
 * image rows for comparison.
 */
#include "DecoderSetup.h"
#include "PhotoDecoder.h"
#include "PictureMemory.h"

#include <Magick++.h>

#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>

using photoimport::kHugePageBytes;
using photoimport::kLargeBlockBytes;

namespace {

// Gives the block's address as an integer so its alignment can be checked with %.
std::uintptr_t address(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block);
}

// The flags of the mapping that holds the address, as the kernel lists them ("rd wr mr ... hg").
QByteArray mappingFlags(const void* block) {
    // Each mapping in smaps starts with a header line whose first field is "start-end" in hex,
    // followed by "Key: value" lines, one of them VmFlags. Where the file cannot be opened, an
    // empty result tells the caller to skip.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    // Set by the latest header line and kept until the next one, so a VmFlags line is returned
    // only when it belongs to the mapping that holds the block.
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.first().split('-');
        // A first field that splits into exactly two parts on '-' and does not end with ':' is a
        // header; key lines such as "Size:" end with ':'.
        if (range.size() == 2 && !fields.first().endsWith(':')) {
            bool ok = false;
            const auto start = range[0].toULongLong(&ok, 16);
            const auto end = range[1].toULongLong(&ok, 16);
            // The end is exclusive: a mapping listed as 1000-3000 holds addresses from 0x1000 up
            // to 0x2fff.
            inside = address(block) >= start && address(block) < end;
        } else if (inside && fields.first() == "VmFlags:") {
            // Everything after "VmFlags:", with runs of spaces made single, so the caller can
            // split on one space.
            return line.mid(line.indexOf(':') + 1).simplified();
        }
    }
    // Reached when the file ends without a VmFlags line for a mapping that holds the block.
    return {};
}

// Noise over gradients, as a photograph has, in a picture whose pixels take more than a large block.
QString writePhotograph(const QTemporaryDir& dir, QSize size) {
    // Format_RGB888 keeps three bytes per pixel, so channel x of a row sits at 3 * x; at 1600 x
    // 1200 that is 5,760,000 bytes of pixels.
    QImage image(size, QImage::Format_RGB888);
    // A fixed seed makes each run write the same picture. Each pixel advances the state by one
    // multiply-add, wrapping modulo 2^32 in the unsigned type.
    std::uint32_t noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1103515245U + 12345U;
            // Higher bits of the state give a grain from 0 to 31.
            const int grain = static_cast<int>((noise >> 16) % 32);
            // The largest red value is 1599 * 200 / 1600 + 31 = 199 + 31 = 230, so the & 0xFF
            // never wraps at this size.
            line[3 * x] = static_cast<uchar>((x * 200 / size.width() + grain) & 0xFF);
            line[3 * x + 1] = static_cast<uchar>((y * 200 / size.height() + grain) & 0xFF);
            line[3 * x + 2] = static_cast<uchar>(((x + y) * 100 / (size.width() + size.height()) + grain) & 0xFF);
        }
    }
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(path, "jpeg");
    // JPEG quality 90 is lossy, but both sides decode the same file, so the loss is the same for
    // both.
    writer.setQuality(90);
    if (!writer.write(image)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// The decoder's own program, in a process of its own with the decoder's own allocator.
QByteArray rgbBytesByConvert(const QString& path) {
    // findExecutable searches PATH; without convert the run stops, since there would be no
    // reference.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        qFatal("ImageMagick's convert is not installed");
    }
    QProcess process;
    // "-depth 8" and "rgb:-" make convert write raw bytes, three per pixel, with no row padding,
    // to standard output.
    process.start(convert, {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    // waitForFinished(-1) waits without a timeout; a process that fails to start, crashes or exits
    // nonzero stops the run with its error output.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal("convert failed: %s", process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

// QImage rows are padded to a multiple of four bytes: a row 5 pixels wide uses 15 bytes of a
// 16-byte stride. Copying width * 3 bytes per row drops the padding so the result lines up with
// convert's packed output.
QByteArray packedRows(const QImage& image) {
    QByteArray bytes;
    const auto rowBytes = static_cast<qsizetype>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    }
    return bytes;
}

} // namespace

class TestPictureMemory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void blocksAreAlignedAndWhole_data();
    void blocksAreAlignedAndWhole();
    void theDecoderTakesItsBlocksHere();
    void largeBlocksAskForHugePages();
    void decodedPixelsEqualThoseOfTheDecodersOwnProgram();
};

void TestPictureMemory::initTestCase() {
    photoimport::initializePhotoDecoder();
}

// The rows lie around the threshold: below kLargeBlockBytes only the asked 64 bytes are expected,
// from kLargeBlockBytes up a huge-page boundary, and an asked alignment wider than a huge page is
// still honoured.
void TestPictureMemory::blocksAreAlignedAndWhole_data() {
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<qulonglong>("alignment");
    QTest::addColumn<qulonglong>("expectedAlignment");
    QTest::newRow("a few bytes") << qulonglong(24) << qulonglong(64) << qulonglong(64);
    QTest::newRow("a row of pixels") << qulonglong(4000 * 8) << qulonglong(64) << qulonglong(64);
    QTest::newRow("just below a large block") << qulonglong(kLargeBlockBytes - 1) << qulonglong(64) << qulonglong(64);
    QTest::newRow("a large block") << qulonglong(kLargeBlockBytes) << qulonglong(64) << qulonglong(kHugePageBytes);
    // A size that is not a whole number of huge pages must still be usable up to its last byte.
    QTest::newRow("not a whole number of huge pages")
        << qulonglong(kLargeBlockBytes + 12345) << qulonglong(64) << qulonglong(kHugePageBytes);
    // Computed in std::size_t: 4000 * 3000 * 8 = 96,000,000 bytes.
    QTest::newRow("a camera photograph") << qulonglong(std::size_t{4000} * 3000 * 8) << qulonglong(64)
                                         << qulonglong(kHugePageBytes);
    QTest::newRow("wider alignment asked of a large block")
        << qulonglong(kLargeBlockBytes) << qulonglong(2 * kHugePageBytes) << qulonglong(2 * kHugePageBytes);
}

void TestPictureMemory::blocksAreAlignedAndWhole() {
    QFETCH(qulonglong, size);
    QFETCH(qulonglong, alignment);
    QFETCH(qulonglong, expectedAlignment);
    auto* block = static_cast<unsigned char*>(photoimport::acquirePictureMemory(size, alignment));
    QVERIFY(block != nullptr);
    QCOMPARE(address(block) % expectedAlignment, 0ULL);
    // Writing every byte touches the full requested size, so a block shorter than asked shows up
    // here; the first and last bytes are then read back.
    std::memset(block, 0xA5, size);
    QCOMPARE(int(block[0]), 0xA5);
    QCOMPARE(int(block[size - 1]), 0xA5);
    photoimport::releasePictureMemory(block);
}

// The decoder's own allocator gives 64-byte alignment only: a huge-page boundary shows the block came from here.
void TestPictureMemory::theDecoderTakesItsBlocksHere() {
    // Alignment 1 is asked for; a result on a huge-page boundary can only come from the
    // large-block path.
    void* block = MagickCore::AcquireAlignedMemory(1, kLargeBlockBytes * 3);
    QVERIFY(block != nullptr);
    QCOMPARE(address(block) % kHugePageBytes, std::uintptr_t{0});
    MagickCore::RelinquishAlignedMemory(block);
    // A small request must still succeed and be released through the decoder's matching call.
    void* small = MagickCore::AcquireAlignedMemory(16, 16);
    QVERIFY(small != nullptr);
    MagickCore::RelinquishAlignedMemory(small);
}

void TestPictureMemory::largeBlocksAskForHugePages() {
    // Without this sysfs file the kernel cannot mark mappings for huge pages, so there is nothing
    // to check.
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))) {
        QSKIP("this kernel has no transparent huge pages");
    }
    void* block = photoimport::acquirePictureMemory(kLargeBlockBytes * 4, 64);
    QVERIFY(block != nullptr);
    // Flags are read before the release, because the mapping may be gone afterwards.
    const QByteArray flags = mappingFlags(block);
    photoimport::releasePictureMemory(block);
    if (flags.isEmpty()) {
        QSKIP("the mappings of the process cannot be read here");
    }
    // "hg" in VmFlags marks a mapping advised for huge pages. The full flag list is printed if it
    // is missing.
    QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
}

// A picture whose pixels lie in huge pages, byte for byte as the decoder's own program reads it.
void TestPictureMemory::decodedPixelsEqualThoseOfTheDecodersOwnProgram() {
    // The temporary folder and the photograph are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = writePhotograph(dir, QSize(1600, 1200));
    const QImage ours = photoimport::toRgbImage(photoimport::decodeFirstPicture(path));
    QCOMPARE(ours.size(), QSize(1600, 1200));
    // convert decodes in its own process, so its pixels never pass through this allocator.
    const QByteArray reference = rgbBytesByConvert(path);
    // 1600 * 1200 * 3 = 5,760,000 bytes, one per channel with no padding.
    QCOMPARE(reference.size(), qsizetype{1600} * 1200 * 3);
    // Compares with == so a mismatch does not print two multi-megabyte arrays.
    QVERIFY(packedRows(ours) == reference);
}

// No application object is made; these tests use no widgets.
QTEST_APPLESS_MAIN(TestPictureMemory)
#include "tst_PictureMemory.moc"
