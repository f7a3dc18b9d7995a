#include "IoError.h"
#include "PhotoFile.h"
#include "PhotoImporter.h"

#include <QTemporaryDir>
#include <QtTest>

using picture::Picture;
using picture::PictureKind;

Q_DECLARE_METATYPE(PictureKind)

namespace {

QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 128));
        }
    }
    return image;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPhotoFile : public QObject {
    Q_OBJECT
private slots:
    void writtenByKind_data() {
        QTest::addColumn<PictureKind>("kind");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("bitmap") << PictureKind::Bitmap << QByteArray("BM");
        QTest::newRow("jpeg") << PictureKind::Jpeg << QByteArray::fromHex("FFD8FF");
    }
    void writtenByKind() {
        QFETCH(PictureKind, kind);
        QFETCH(QByteArray, signature);
        QTemporaryDir dir;
        const QString path = dir.filePath("5.jpg");
        picture::WritePhotoFile(Picture{kind, Gradient(120, 90)}, path.toStdString());
        const QByteArray bytes = Contents(path);
        QVERIFY(bytes.startsWith(signature));
        if (kind == PictureKind::Bitmap) {
            QCOMPARE(int(static_cast<quint8>(bytes[28])), 24); // bits per pixel
            QCOMPARE(int(static_cast<quint8>(bytes[30])), 0);  // no compression
        } else {
            QVERIFY(bytes.contains(QByteArray::fromHex("FFC0"))); // baseline frame, not progressive
            QVERIFY(!bytes.contains(QByteArray::fromHex("FFC2")));
        }
        // Nothing else is left in the folder: the temporary file became the photo.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"5.jpg"});

        const Picture read = picture::ReadPhotoFile(path.toStdString());
        QCOMPARE(read.kind, PictureKind::Jpeg); // a loaded photo is always a JPEG picture
        QCOMPARE(read.image.size(), QSize(120, 90));
        const QColor pixel = read.image.pixelColor(60, 45);
        const QColor expected = Gradient(120, 90).pixelColor(60, 45);
        QVERIFY(qAbs(pixel.red() - expected.red()) <= 8 && qAbs(pixel.green() - expected.green()) <= 8);
    }

    void replacesTheOldPhoto() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("1.jpg").toStdString();
        picture::WritePhotoFile(Picture{PictureKind::Jpeg, Gradient(20, 20)}, path);
        picture::WritePhotoFile(Picture{PictureKind::Bitmap, Gradient(10, 10)}, path);
        QVERIFY(Contents(dir.filePath("1.jpg")).startsWith("BM"));
    }

    void unreadablePhotos_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a picture");
        QTest::newRow("PNG under the name") << QByteArray::fromHex("89504E470D0A1A0A0000");
        QTest::newRow("truncated bitmap header") << QByteArray("BM\x10\x00", 4);
        QTest::newRow("empty") << QByteArray();
    }
    void unreadablePhotos() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("2.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY_THROWS_EXCEPTION(picture::PhotoFormatError, picture::ReadPhotoFile(file.fileName().toStdString()));
    }

    void writeIntoMissingFolderFails() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Photos/1.jpg").toStdString();
        QVERIFY_THROWS_EXCEPTION(contacts::IoError,
                                 picture::WritePhotoFile(Picture{PictureKind::Bitmap, Gradient(4, 4)}, path));
    }

    void removeIgnoresAMissingFile() {
        QTemporaryDir dir;
        picture::RemovePhotoFile(dir.filePath("9.jpg").toStdString());
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPhotoFile)
#include "tst_photofile.moc"
