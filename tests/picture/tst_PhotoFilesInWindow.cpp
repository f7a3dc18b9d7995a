#include "BookFixture.h"
#include "FakeMessageService.h"
#include "GuardedChild.h"
#include "PhotoFile.h"
#include "WindowFixture.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(picture::Picture)

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

// Photo files as the main window meets them when a contact is opened and saved.
class TestPhotoFilesInWindow : public QObject {
    Q_OBJECT

private slots:
    void storedPhotoThatIsNoFileIsRefused_data();
    void storedPhotoThatIsNoFileIsRefused();
    void failedPhotoSaveKeepsTheOldPhoto_data();
    void failedPhotoSaveKeepsTheOldPhoto();
};

// A pipe, a device or a link to one in place of Photos/0.jpg: opening the contact is refused at once
// with the error box, as for any photo file that holds no picture, instead of waiting or reading forever.
void TestPhotoFilesInWindow::storedPhotoThatIsNoFileIsRefused_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("fifo") << QString();
    QTest::newRow("link to /dev/zero") << "/dev/zero";
    QTest::newRow("link to a character device") << "/dev/urandom";
}

void TestPhotoFilesInWindow::storedPhotoThatIsNoFileIsRefused() {
    if (!inGuardedChild()) {
        runInGuardedChild();
        return;
    }
    QFETCH(QString, target);
    WindowFixture f;
    f.start({fixture::live("Трубин", 0)});
    const QString photo = f.photoPath(0);
    if (target.isEmpty()) {
        QCOMPARE(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0);
    } else {
        QVERIFY(QFile::link(target, photo));
    }
    QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
    QCOMPARE(f.editorShowings, 0);
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
    QCOMPARE(f.messages.shown.first().text, QStringLiteral("Файл фотографии повреждён или имеет неизвестный формат"));
}

// A picture the encoder cannot write (a JPEG over its 65500-pixel side; a bitmap without pixels) is
// reported in the error box; the stored photo stays as it was and the contact still opens with it.
void TestPhotoFilesInWindow::failedPhotoSaveKeepsTheOldPhoto_data() {
    QTest::addColumn<picture::Picture>("unwritable");
    QTest::addColumn<QString>("message");
    QTest::newRow("jpeg too wide") << picture::Picture{picture::PictureKind::Jpeg, filled({70000, 1}, Qt::red)}
                                   << "Невозможно сохранить фотографию в формате JPEG";
    QTest::newRow("bitmap without pixels")
        << picture::Picture{picture::PictureKind::Bitmap, QImage()} << "Невозможно сохранить фотографию в формате BMP";
}

void TestPhotoFilesInWindow::failedPhotoSaveKeepsTheOldPhoto() {
    QFETCH(picture::Picture, unwritable);
    QFETCH(QString, message);
    WindowFixture f;
    f.start({fixture::live("Старое Фото", 0)});
    picture::writePhotoFile({picture::PictureKind::Jpeg, filled({30, 20}, Qt::green)}, f.photoPath(0).toStdString());
    const QByteArray before = contents(f.photoPath(0));
    f.whenEditorShown([&](editor::ContactEditor& form) {
        form.setPhoto(unwritable);
        QTest::mouseClick(f.buttonNamed("RzBitBtnSave"), Qt::LeftButton);
    });
    QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
    QCOMPARE(f.messages.shown.first().text, message);
    QCOMPARE(contents(f.photoPath(0)), before);

    f.messages.shown.clear();
    QSize reopened;
    f.whenEditorShown(
        [&](editor::ContactEditor& form) { reopened = form.photo() ? form.photo()->image.size() : QSize(); });
    QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(reopened, QSize(30, 20));
}

QTEST_MAIN(TestPhotoFilesInWindow)
#include "tst_PhotoFilesInWindow.moc"
