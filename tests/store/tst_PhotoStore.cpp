/*
 * Exercises store::storePhoto, loadPhoto and removePhoto against a fresh temporary program folder
 * for each test, then checks the bytes on disk. Bitmaps must come out as 24-bit uncompressed BMP
 * and JPEGs as baseline JPEG. Storing no picture removes the slot's file, and loading recognises
 * the format by content. Write failures raise IoError and leave no temporary file; unreadable
 * content raises PhotoFormatError.
 */
#include "IoError.h"
#include "PhotoImporter.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 12×8 picture in one colour, so a pixel read back from the bitmap can be compared exactly.
QImage sample() {
    QImage image(12, 8, QImage::Format_RGB888);
    image.fill(QColor(200, 30, 40));
    return image;
}

// Empty when the file cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an unsigned 16-bit little-endian value: bytes 0x18 0x00 at the offset give 24.
quint16 le16(const QByteArray& bytes, int offset) {
    return static_cast<quint16>(static_cast<quint8>(bytes[offset]) | static_cast<quint8>(bytes[offset + 1]) << 8);
}

} // namespace

class TestPhotoStore : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // emplace destroys the previous test's directory and creates a new one, so each test
        // starts with an empty Photos folder.
        dir_.emplace();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir(dir_->path()).mkdir("Photos"));
        folder_ = dir_->path().toStdString();
    }

    void bitmapIsWrittenAs24BitUncompressed() {
        store::storePhoto(folder_, 3, picture::Picture{picture::PictureKind::Bitmap, sample()});
        const QByteArray bytes = fileBytes(photoPath(3));
        QVERIFY(bytes.startsWith("BM"));
        // In the BMP header, offset 28 holds the bits per pixel and offset 30 starts the
        // compression field, where 0 means uncompressed.
        QCOMPARE(le16(bytes, 28), quint16(24));
        QCOMPARE(le16(bytes, 30), quint16(0));
    }

    void jpegIsWrittenAsBaselineJpeg() {
        store::storePhoto(folder_, 4, picture::Picture{picture::PictureKind::Jpeg, sample()});
        const QByteArray bytes = fileBytes(photoPath(4));
        // FF D8 FF opens a JPEG file; an FF C0 frame marker means baseline coding, and FF C2 would
        // mean progressive.
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QVERIFY(bytes.contains("\xFF\xC0"));
        QVERIFY(!bytes.contains("\xFF\xC2"));
    }

    // The file a failed deletion left behind must not become the photo of the next contact in the slot.
    void noPictureRemovesALeftOverFile() {
        QFile stale(photoPath(1));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        store::storePhoto(folder_, 1, std::nullopt);
        QVERIFY(!QFile::exists(photoPath(1)));
    }

    // A bitmap under the ".jpg" name is read by its content, and comes back as a JPEG picture.
    void loadsByContent() {
        // With no file in slot 2, loading gives no picture rather than an error.
        QVERIFY(!store::loadPhoto(folder_, 2).has_value());
        store::storePhoto(folder_, 2, picture::Picture{picture::PictureKind::Bitmap, sample()});
        const std::optional<picture::Picture> loaded = store::loadPhoto(folder_, 2);
        QVERIFY(loaded.has_value());
        // The size and colour show the bitmap bytes were decoded, not replaced.
        QCOMPARE(loaded->kind, picture::PictureKind::Jpeg);
        QCOMPARE(loaded->image.size(), QSize(12, 8));
        QCOMPARE(loaded->image.pixelColor(5, 5), QColor(200, 30, 40));
    }

    void unreadablePhotoRaises() {
        QFile bad(photoPath(5));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture at all");
        bad.close();
        QVERIFY_THROWS_EXCEPTION(picture::PhotoFormatError, store::loadPhoto(folder_, 5));
    }

    void writeFailureRaisesAndLeavesNoTemporaryFile() {
        // A directory sitting at the photo's file name makes the write fail; after the throw, no
        // regular file may be left in Photos.
        QVERIFY(QDir(dir_->path()).mkpath("Photos/6.jpg/inside"));
        QVERIFY_THROWS_EXCEPTION(contacts::IoError,
                                 store::storePhoto(folder_, 6, picture::Picture{picture::PictureKind::Jpeg, sample()}));
        QCOMPARE(QDir(dir_->filePath("Photos")).entryList(QDir::Files).size(), 0);
    }

    void removeIgnoresAMissingFile() {
        // Removing a photo that was never stored must not throw.
        store::removePhoto(folder_, 9);
        QVERIFY(!QFile::exists(photoPath(9)));
    }

private:
    // Builds the same path the store uses for a slot, as a QString for QFile.
    QString photoPath(int slot) const { return QString::fromStdString(contacts::photoPath(folder_, slot)); }

    // Held in an optional so init can replace it for each test.
    std::optional<QTemporaryDir> dir_;
    std::string folder_;
};

QTEST_GUILESS_MAIN(TestPhotoStore)
#include "tst_PhotoStore.moc"
