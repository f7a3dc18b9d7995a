/*
 * Drives the contact editor's add-photo button with the real photo import behind it, and checks
 * what reaches the photo file, the photo box and the message service. init builds a fresh
 * temporary contact folder with an empty base file and a Photos folder. It then creates a
 * ContactEditor wired to the fake message service, the fake launcher and ChosenFilesImporter,
 * whose dialog answer each test sets in chosen. PhotoHost turns the editor's save into a write of
 * the shown photo to Photos/1.jpg. For failing imports, the tests check the message kind and text
 * and that the earlier photo stays in place.
 */
#include "DamagedJpeg.h"
#include "DecoderSetup.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "GuardedChild.h"
#include "MagickPhotoImporter.h"
#include "PhotoFile.h"

#include <ContactEditor.h>
#include <EditorCaptions.h>
#include <FakeMessageService.h>
#include <Launcher.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>

namespace {

QString dataFile(const QString& name) {
    return QStringLiteral(VELLUMAR_TEST_DATA "/photoimport/") + name;
}

// The real import behind the editor; only the dialog is answered by the test.
class ChosenFilesImporter : public picture::PhotoImporter {
public:
    // Returns whatever the test put in chosen, so no dialog opens; the parent widget is ignored.
    QStringList choosePictureFiles(QWidget*) override { return chosen; }
    QImage importPhoto(const QString& path) override { return real_->importPhoto(path); }

    QStringList chosen;

private:
    // One real importer, created with this object and used for every importPhoto call.
    std::unique_ptr<picture::PhotoImporter> real_ = photoimport::createPhotoImporter();
};

// Stands in for the main window's save: the photo of the editor goes into one photo file.
class PhotoHost : public editor::EditorHost {
public:
    PhotoHost(const editor::ContactEditor& form, std::string photoPath)
        : form_(form), photoPath_(std::move(photoPath)) {}
    // No name counts as a duplicate, so a save never stops on a name clash.
    bool isDuplicateName(const QString&) override { return false; }
    void addContact() override { store(); }
    void updateContact() override { store(); }

private:
    // Writes only when the editor holds a photo; with none, the photo file is left untouched.
    void store() {
        if (const auto picture = form_.photo()) {
            picture::writePhotoFile(*picture, photoPath_);
        }
    }
    // Read at each save, so the editor must still exist whenever a save happens.
    const editor::ContactEditor& form_;
    std::string photoPath_;
};

QImage greenPhoto() {
    // A fresh copy is built for each comparison, so an equal result proves the stored photo was
    // not replaced.
    QImage stored(30, 20, QImage::Format_RGB888);
    stored.fill(Qt::green);
    return stored;
}

QByteArray firstBytes(const QString& path, int count) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, which then fails the comparison with the
    // expected header.
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

} // namespace

class TestPhotoImportInEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storesNewImportsAsBitmapAndReimportsAsJpeg();
    void importsTheFirstChosenFile();
    void keepsThePhotoWhenImportFails_data();
    void keepsThePhotoWhenImportFails();
    void refusesFilesThatAreNoPictureFiles_data();
    void refusesFilesThatAreNoPictureFiles();

private:
    void open(const QString& caption);
    void keepGreenPhotoAndImport(const QString& path);
    void clickAddPhoto();
    QString photoPath() const { return folder_->filePath(QStringLiteral("Photos/1.jpg")); }

    // Recreated in init, so each test starts with its own empty contact folder.
    std::unique_ptr<QTemporaryDir> folder_;
    platform::FakeMessageService messages_;
    platform::FakeLauncher launcher_;
    // Declared before form_, so it is destroyed after the editor that holds its address.
    ChosenFilesImporter importer_;
    std::unique_ptr<editor::ContactEditor> form_;
    std::unique_ptr<PhotoHost> host_;
};

void TestPhotoImportInEditor::initTestCase() {
    photoimport::initializePhotoDecoder();
}

void TestPhotoImportInEditor::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    const std::string folder = folder_->path().toStdString() + "/";
    // Opening for writing creates the base file empty at the path contacts::basePath gives for
    // this folder.
    QFile base(QString::fromStdString(contacts::basePath(folder)));
    QVERIFY(base.open(QIODevice::WriteOnly));
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("Photos")));
    // messages_ lives for the whole test object, so messages from the previous test are dropped
    // here.
    messages_.shown.clear();
    form_ = std::make_unique<editor::ContactEditor>(folder, messages_, launcher_, &importer_);
    host_ = std::make_unique<PhotoHost>(*form_, photoPath().toStdString());
    form_->setHost(host_.get());
}

void TestPhotoImportInEditor::cleanup() {
    // The editor is destroyed first, while host_ still exists, since the editor was given host_'s
    // address; the folder goes last, after both are done with it.
    form_.reset();
    host_.reset();
    folder_.reset();
}

void TestPhotoImportInEditor::open(const QString& caption) {
    form_->setWindowTitle(caption);
    store::ContactValues values;
    values.fio = QStringLiteral("Петров Пётр");
    values.dataRojd = QDate(1990, 1, 2);
    form_->setContactValues(values);
    form_->show();
    // Waiting for the window to be exposed makes sure the clicks that follow reach a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestPhotoImportInEditor::clickAddPhoto() {
    // Found by object name, so a renamed button fails here rather than in the click.
    auto* button = form_->findChild<QToolButton*>(QStringLiteral("RzToolButtonAddFoto"));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestPhotoImportInEditor::storesNewImportsAsBitmapAndReimportsAsJpeg() {
    open(editor::addCaption());
    importer_.chosen = {dataFile(QStringLiteral("quad.png"))};
    clickAddPhoto();
    QTest::mouseClick(form_->findChild<QWidget*>(QStringLiteral("RzBitBtnSave")), Qt::LeftButton);
    // The first save of a new import writes a Windows bitmap, starting with BM, fitted from 16 x
    // 12 to 120 x 90.
    QCOMPARE(firstBytes(photoPath(), 2), QByteArray("BM"));
    QCOMPARE(picture::readPhotoFile(photoPath().toStdString()).image.size(), QSize(120, 90));

    open(editor::editCaption());
    // The photo read back from the file has the JPEG kind, and the next import only replaces its
    // pixels.
    form_->setPhoto(picture::readPhotoFile(photoPath().toStdString()));
    importer_.chosen = {dataFile(QStringLiteral("animated.gif"))};
    clickAddPhoto();
    QTest::mouseClick(form_->findChild<QWidget*>(QStringLiteral("RzBitBtnSave")), Qt::LeftButton);
    // FF D8 FF opens JPEG data; the 6 x 4 GIF fits to 120 x 80.
    QCOMPARE(firstBytes(photoPath(), 3), QByteArray("\xFF\xD8\xFF"));
    QCOMPARE(picture::readPhotoFile(photoPath().toStdString()).image.size(), QSize(120, 80));
    QVERIFY(messages_.shown.isEmpty());
}

void TestPhotoImportInEditor::importsTheFirstChosenFile() {
    open(editor::addCaption());
    importer_.chosen = {dataFile(QStringLiteral("animated.gif")), dataFile(QStringLiteral("quad.png"))};
    clickAddPhoto();
    QVERIFY(form_->photo().has_value());
    // 120 x 80 is the fitted size of the GIF, where the PNG would give 120 x 90, so only the first
    // chosen path was imported.
    QCOMPARE(form_->photo()->image.size(), QSize(120, 80));
}

void TestPhotoImportInEditor::keepsThePhotoWhenImportFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("information");
    QTest::addColumn<QString>("message");
    QTest::newRow("text named x.jpg") << "x.jpg" << QByteArray("no picture here\n") << true
                                      << "Невозможно загрузить файл x.jpg!";
    QTest::newRow("svg named scan.png") << "scan.png" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
                                        << true << "Невозможно загрузить файл scan.png!";
    // A broken PNG is a recognised format, so it gives an error whose text is left unchecked.
    QTest::newRow("broken png") << "broken.png" << QByteArray("\x89PNG\r\n\x1A\ngarbage") << false << QString();
    // An empty content column makes the test save a real 240 x 5 picture; it decodes, but fits to
    // 120 x 2 and is refused with an error as too thin.
    QTest::newRow("240x5 too thin") << "thin.png" << QByteArray() << false << "Bitmap must be at least 3x3";
    // The decoder fills what is missing or broken with grey: such a picture is not the user's photo.
    QTest::newRow("truncated jpeg") << "cut.jpg" << truncatedJpeg() << true << "Невозможно загрузить файл cut.jpg!";
    QTest::newRow("jpeg with corrupt entropy data")
        << "noise.jpg" << jpegWithCorruptScan() << true << "Невозможно загрузить файл noise.jpg!";
}

void TestPhotoImportInEditor::keepsThePhotoWhenImportFails() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, information);
    QFETCH(QString, message);
    const QString path = folder_->filePath(name);
    if (content.isEmpty()) {
        QImage thin(240, 5, QImage::Format_RGB888);
        thin.fill(Qt::blue);
        // QImage::save picks the format from the .png suffix.
        QVERIFY(thin.save(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    keepGreenPhotoAndImport(path);
    QCOMPARE(messages_.shown.size(), 1);
    const auto kind =
        information ? platform::FakeMessageService::Kind::Information : platform::FakeMessageService::Kind::Error;
    QCOMPARE(messages_.shown.first().kind, kind);
    // An empty message column leaves the text unchecked.
    if (!message.isEmpty()) {
        QCOMPARE(messages_.shown.first().text, message);
    }
    QVERIFY(form_->photo().has_value());
    // The photo shown before the import must survive the failure unchanged.
    QCOMPARE(form_->photo()->image, greenPhoto());
}

// A pipe waits for a writer forever and a device never ends: neither is opened for reading or read.
void TestPhotoImportInEditor::refusesFilesThatAreNoPictureFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::newRow("fifo") << "pipe.jpg" << QString();
    QTest::newRow("link to /dev/zero") << "zero.jpg"
                                       << "/dev/zero";
    QTest::newRow("character device") << "urandom"
                                      << "/dev/urandom";
}

void TestPhotoImportInEditor::refusesFilesThatAreNoPictureFiles() {
    // Outside the guarded child, the test only starts it and returns; the special files are made
    // and imported only inside it.
    if (!inGuardedChild()) {
        runInGuardedChild();
        return;
    }
    QFETCH(QString, name);
    QFETCH(QString, target);
    QString path = folder_->filePath(name);
    if (target.isEmpty()) {
        // Creates a FIFO named like a JPEG, with mode 0600.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (QFileInfo(target).fileName() == name) {
        // The urandom row names the device itself, so its path is used directly instead of through
        // a link.
        path = target;
    } else {
        // The other rows reach the device through a symbolic link named like a picture file.
        QVERIFY(QFile::link(target, path));
    }
    keepGreenPhotoAndImport(path);
    QCOMPARE(messages_.shown.size(), 1);
    QCOMPARE(messages_.shown.first().kind, platform::FakeMessageService::Kind::Information);
    // The message quotes the chosen name, for example zero.jpg for the link to /dev/zero.
    QCOMPARE(messages_.shown.first().text, "Невозможно загрузить файл " + name + "!");
    QCOMPARE(form_->photo()->image, greenPhoto());
}

// The editor of a contact whose stored photo is in the box, then the add-photo button with `path` chosen.
void TestPhotoImportInEditor::keepGreenPhotoAndImport(const QString& path) {
    open(editor::editCaption());
    // Given the JPEG kind, as a photo read back from disk would have.
    form_->setPhoto(picture::Picture{picture::PictureKind::Jpeg, greenPhoto()});
    importer_.chosen = {path};
    clickAddPhoto();
}

// Unlike the other tests, this one creates an application object, which the editor's widgets need.
QTEST_MAIN(TestPhotoImportInEditor)
#include "tst_PhotoImportInEditor.moc"
