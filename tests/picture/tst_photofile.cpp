/*
 * Exercises the photo file functions of the picture namespace on real files in temporary folders:
 * writing each picture kind, reading it back, rejecting unreadable content, failing on a missing
 * folder, keeping the old photo when any write step fails, following the umask and removing a
 * missing file. Each test makes its own QTemporaryDir, so no files are shared between tests. The
 * helpers build test images and list folders. The two guard classes change process-wide settings
 * (file size limit, umask) only for the scope of one write and restore them when destroyed.
 */
#include "IoError.h"
#include "PhotoFile.h"
#include "PhotoImporter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using picture::Picture;
using picture::PictureKind;

// Registered so the data-driven tests can carry picture kinds and whole pictures in QTest columns,
// which QFETCH needs.
Q_DECLARE_METATYPE(PictureKind)
Q_DECLARE_METATYPE(Picture)

namespace {

// Deterministic image whose red grows with x and green with y, so a decoded pixel can be checked
// against a second call; e.g. at (60,45) of 120×90, red is 60*255/120 = 127 and green is 45*255/90
// = 127 after integer division.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 128));
        }
    }
    return image;
}

// An unopenable file yields an empty array, so a missing file compares equal to an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in the folder, hidden ones included: a temporary left behind must show.
QStringList allNames(const QString& folder) {
    // Sorted by name so two listings of the same folder compare equal element by element.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Files written by this process may grow to `bytes` only; beyond that a write fails with EFBIG (the
// signal that would end the process is ignored meanwhile). Lifted again when the object goes.
class FileSizeLimit {
public:
    // The old soft and hard limits are saved before anything changes so the destructor can restore
    // both; the new limit keeps the saved hard maximum and lowers only the soft limit to `bytes`.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor: the saved limits come back before the old SIGXFSZ disposition does.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // Both limits as found at construction, and below it the SIGXFSZ disposition that std::signal
    // returned.
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// Sets the process umask for one test and gives the old one back.
class Umask {
public:
    // ::umask installs the new mask and returns the previous one in a single call, so construction
    // both sets and saves.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

// Each slot is one test; a slot with a _data partner runs once per row of that table.
class TestPhotoFile : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a kind with the leading bytes its file must start with.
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
        // The name ends in .jpg even for a bitmap: the test expects the Picture's kind, not the
        // extension, to decide the bytes written.
        const QString path = dir.filePath("5.jpg");
        picture::writePhotoFile(Picture{kind, gradient(120, 90)}, path.toStdString());
        const QByteArray bytes = contents(path);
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

        // Whichever kind was written, the size and the nearly equal centre colour show the content
        // came back.
        const Picture read = picture::readPhotoFile(path.toStdString());
        QCOMPARE(read.kind, PictureKind::Jpeg); // a loaded photo is always a JPEG picture
        QCOMPARE(read.image.size(), QSize(120, 90));
        const QColor pixel = read.image.pixelColor(60, 45);
        const QColor expected = gradient(120, 90).pixelColor(60, 45);
        // JPEG is lossy, so each checked channel may differ by up to 8; blue is a constant 128 in
        // the gradient and is not compared.
        QVERIFY(qAbs(pixel.red() - expected.red()) <= 8 && qAbs(pixel.green() - expected.green()) <= 8);
    }

    // A second write to the same path must replace the first even when the kind changes from JPEG
    // to bitmap.
    void replacesTheOldPhoto() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("1.jpg").toStdString();
        picture::writePhotoFile(Picture{PictureKind::Jpeg, gradient(20, 20)}, path);
        picture::writePhotoFile(Picture{PictureKind::Bitmap, gradient(10, 10)}, path);
        QVERIFY(contents(dir.filePath("1.jpg")).startsWith("BM"));
    }

    // Each row is content that readPhotoFile must reject with PhotoFormatError: plain text,
    // another image format under a .jpg name, a header cut short and an empty file.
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
        QVERIFY_THROWS_EXCEPTION(picture::PhotoFormatError, picture::readPhotoFile(file.fileName().toStdString()));
    }

    // The Photos subfolder is never created, so the write has no folder to put its file in and
    // must raise IoError.
    void writeIntoMissingFolderFails() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Photos/1.jpg").toStdString();
        QVERIFY_THROWS_EXCEPTION(contacts::IoError,
                                 picture::writePhotoFile(Picture{PictureKind::Bitmap, gradient(4, 4)}, path));
    }

    // Whatever step of a photo write fails, the old photo stays as it was, no temporary is left and the
    // failure is raised as an IoError.
    void failedWriteKeepsTheOldPhoto_data() {
        // A sizeLimit of 0 means no file size limit; folderInTheWay puts a directory where the
        // photo should go, so the final rename cannot replace it.
        QTest::addColumn<Picture>("photo");
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<bool>("folderInTheWay");
        // JPEG frame dimensions stop at 65535, so a 70000-pixel-wide image cannot be encoded.
        QImage tooWide(70000, 1, QImage::Format_RGB888);
        tooWide.fill(Qt::red);
        QTest::newRow("jpeg encoder fails") << Picture{PictureKind::Jpeg, tooWide} << 0 << false;
        // A null QImage gives the bitmap encoder nothing to write.
        QTest::newRow("bitmap encoder fails") << Picture{PictureKind::Bitmap, QImage()} << 0 << false;
        // A 120×90 image at 3 bytes per pixel holds 32400 bytes of pixels alone, far beyond the
        // 4096-byte limit, so the write stops partway.
        QTest::newRow("disk takes only part") << Picture{PictureKind::Bitmap, gradient(120, 90)} << 4096 << false;
        QTest::newRow("rename refused") << Picture{PictureKind::Bitmap, gradient(12, 9)} << 0 << true;
    }
    void failedWriteKeepsTheOldPhoto() {
        QFETCH(Picture, photo);
        QFETCH(int, sizeLimit);
        QFETCH(bool, folderInTheWay);
        QTemporaryDir dir;
        // The trailing slash makes `path` name the directory itself, while the write below still
        // targets 3.jpg without the slash.
        const QString path = folderInTheWay ? dir.filePath("3.jpg/") : dir.filePath("3.jpg");
        if (folderInTheWay) {
            // The nested entry keeps 3.jpg a non-empty directory.
            QVERIFY(QDir(dir.path()).mkpath("3.jpg/keep"));
        } else {
            picture::writePhotoFile(Picture{PictureKind::Jpeg, gradient(20, 20)}, path.toStdString());
        }
        // Snapshot of the old bytes and of every name, hidden ones included, so the checks
        // afterwards show nothing changed and no temporary remains.
        const QByteArray before = contents(path);
        const QStringList namesBefore = allNames(dir.path());
        {
            // The limit lives in an inner scope so it is lifted before the checks read files
            // again; the optional lets rows without a limit skip it.
            std::optional<FileSizeLimit> limit;
            if (sizeLimit > 0) {
                limit.emplace(static_cast<rlim_t>(sizeLimit));
            }
            QVERIFY_THROWS_EXCEPTION(contacts::IoError,
                                     picture::writePhotoFile(photo, dir.filePath("3.jpg").toStdString()));
        }
        QCOMPARE(contents(path), before);
        QCOMPARE(allNames(dir.path()), namesBefore);
        if (!folderInTheWay) {
            // Beyond matching bytes, the old 20×20 photo must still decode.
            QCOMPARE(picture::readPhotoFile(path.toStdString()).image.size(), QSize(20, 20));
        }
    }

    // The user's umask decides who may read a photo, as it does for the book.
    void modeFollowsTheUmask_data() {
        // Expected modes are 0666 with the mask's bits cleared, e.g. 0666 & ~0022 = 0644.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("077") << 0077 << 0600;
        QTest::newRow("022") << 0022 << 0644;
        QTest::newRow("002") << 0002 << 0664;
    }
    void modeFollowsTheUmask() {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const std::string path = dir.filePath("4.jpg").toStdString();
        {
            // The guard puts the old umask back at the end of this block, before stat runs.
            const Umask umask(static_cast<mode_t>(mask));
            picture::writePhotoFile(Picture{PictureKind::Bitmap, gradient(8, 8)}, path);
        }
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits
        // of st_mode.
        QCOMPARE(static_cast<int>(info.st_mode & 07777), mode);
    }

    // Removing a photo that was never written must not throw, and the folder must stay empty.
    void removeIgnoresAMissingFile() {
        QTemporaryDir dir;
        picture::removePhotoFile(dir.filePath("9.jpg").toStdString());
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// Runs without a GUI application; the QImage work here needs none.
QTEST_GUILESS_MAIN(TestPhotoFile)
#include "tst_photofile.moc"
