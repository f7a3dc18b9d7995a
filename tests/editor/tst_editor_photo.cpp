// The photo box and its two tool buttons, with the picture dialog and the import stood in for.
#include "EditorFixture.h"
#include "FakeMessageService.h"

using editor::addCaption;
using editor::editCaption;
using editortest::EditorFixture;
using editortest::filledImage;
using Kind = platform::FakeMessageService::Kind;
using picture::PictureKind;

namespace {

// A picture whose every row has its own colour, so a grab tells which rows are shown.
QImage rowStripes(int width, int height) {
    // Red rises with the row, green falls with it, and blue follows the column modulo 256, so for
    // up to 256 rows each row has its own colour.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(y, 255 - y, x % 256));
        }
    }
    return image;
}

} // namespace

class TestEditorPhoto : public QObject {
    Q_OBJECT
private slots:
    void init() {
        f = std::make_unique<EditorFixture>();
        QFile file(f->dir.filePath(QStringLiteral("scan.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        chosen = file.fileName();
        // The dialog answers two names, but only the first is created on disk.
        f->importer.chosen = {chosen, f->dir.filePath(QStringLiteral("other.png"))};
        f->importer.result = filledImage(120, 90, Qt::green);
    }
    void cleanup() { f.reset(); }

    void importFollowsTheKindRule_data() {
        QTest::addColumn<bool>("boxFilled");
        QTest::addColumn<PictureKind>("before");
        QTest::addColumn<PictureKind>("after");
        // An import into an empty box gives a Bitmap; into a filled box it keeps the kind that is
        // already there.
        QTest::newRow("empty box gets a bitmap") << false << PictureKind::Jpeg << PictureKind::Bitmap;
        QTest::newRow("stored photo stays JPEG") << true << PictureKind::Jpeg << PictureKind::Jpeg;
        QTest::newRow("earlier import stays bitmap") << true << PictureKind::Bitmap << PictureKind::Bitmap;
    }
    void importFollowsTheKindRule() {
        QFETCH(bool, boxFilled);
        QFETCH(PictureKind, before);
        QFETCH(PictureKind, after);
        if (boxFilled) {
            f->form->setPhoto(picture::Picture{before, filledImage(75, 100, Qt::red)});
        }
        f->open(editCaption());
        f->click("RzToolButtonAddFoto");

        // Only the first chosen name is imported; other.png is ignored.
        QCOMPARE(f->importer.imported, QStringList{chosen});
        const auto shown = f->form->photo();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, after);
        QCOMPARE(shown->image, f->importer.result);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void failedImportLeavesTheBox_data() {
        QTest::addColumn<bool>("unknownFormat");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // A CannotLoadPicture becomes an information box naming the file without its folder; any
        // other exception shows its own text as an error.
        QTest::newRow("unknown format") << true << int(Kind::Information)
                                        << QStringLiteral("Невозможно загрузить файл scan.jpg!");
        QTest::newRow("decoding error") << false << int(Kind::Error) << QStringLiteral("Bitmap must be at least 3x3");
    }
    void failedImportLeavesTheBox() {
        QFETCH(bool, unknownFormat);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The flag is captured by value and picks which exception the fake import throws.
        f->importer.failure = [unknownFormat] {
            if (unknownFormat) {
                throw picture::CannotLoadPicture("no format");
            }
            throw std::runtime_error("Bitmap must be at least 3x3");
        };
        const picture::Picture stored{PictureKind::Jpeg, filledImage(75, 100, Qt::red)};
        f->form->setPhoto(stored);
        f->open(editCaption());
        f->click("RzToolButtonAddFoto");

        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(int(f->messages.shown.front().kind), kind);
        QCOMPARE(f->messages.shown.front().text, text);
        // After the failure the stored JPEG is still shown unchanged and the editor stays open.
        QCOMPARE(f->form->photo()->kind, PictureKind::Jpeg);
        QCOMPARE(f->form->photo()->image, stored.image);
        QVERIFY(f->form->isVisible());
    }

    void noFileNoImport_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("dialog cancelled") << QStringList{};
        // Only the first name counts, even when a later one exists.
        QTest::newRow("first name gone") << QStringList{QStringLiteral("/nonexistent/x.png"), QStringLiteral("*")};
    }
    void noFileNoImport() {
        QFETCH(QStringList, names);
        // The '*' is replaced by the existing scan.jpg, placed second, so the row shows that a
        // missing first name stops the import.
        names.replaceInStrings(QStringLiteral("*"), chosen);
        f->importer.chosen = names;
        f->open(addCaption());
        f->click("RzToolButtonAddFoto");
        // The dialog runs once in both rows, and no import follows.
        QCOMPARE(f->importer.dialogsShown, 1);
        QVERIFY(f->importer.imported.isEmpty());
        QVERIFY(!f->form->photo().has_value());
    }

    void withoutAnImporterTheButtonDoesNothing() {
        // With a nullptr importer, clicking the add button shows neither a dialog nor a message.
        editor::ContactEditor form(f->folderPath(), f->messages, f->launcher, nullptr);
        form.setWindowTitle(addCaption());
        form.show();
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("RzToolButtonAddFoto")), Qt::LeftButton);
        QVERIFY(!form.photo().has_value());
        QVERIFY(f->messages.shown.isEmpty());
    }

    void removeEmptiesTheBoxAtOnce() {
        f->form->setPhoto(picture::Picture{PictureKind::Jpeg, filledImage(75, 100, Qt::red)});
        f->open(editCaption());
        // Removal asks nothing: no message appears and the box is empty at once.
        f->click("RzToolButtonDelFoto");
        QVERIFY(!f->form->photo().has_value());
        QVERIFY(f->messages.shown.isEmpty());
        // An import after the removal starts a new bitmap.
        f->click("RzToolButtonAddFoto");
        QCOMPARE(f->form->photo()->kind, PictureKind::Bitmap);
    }

    // A 120 × 120 picture in the 131 × 102 box: centred, unscaled, 9 rows cut at the top and 9 at the bottom.
    void boxDrawsCentredAtOwnSize() {
        f->form->setPhoto(picture::Picture{PictureKind::Bitmap, rowStripes(120, 120)});
        f->open(editCaption());
        const QImage shot = f->find("Image1")->grab().toImage();
        QCOMPARE(shot.size(), QSize(131, 102));
        const QImage source = rowStripes(120, 120);
        // (131 − 120) / 2 = 5 columns of margin and (120 − 102) / 2 = 9 rows cut off, so shot (5,
        // 0) is source (0, 9) and shot (124, 101) is source (119, 110).
        QCOMPARE(shot.pixelColor(5, 0), source.pixelColor(0, 9));
        QCOMPARE(shot.pixelColor(124, 101), source.pixelColor(119, 110));
        QCOMPARE(shot.pixelColor(60, 50), source.pixelColor(55, 59));
        // Columns 4 and 125 lie in the margins on either side of the picture.
        QVERIFY(shot.pixelColor(4, 50) != source.pixelColor(0, 59));
        QVERIFY(shot.pixelColor(125, 50) != source.pixelColor(119, 59));
    }

    void smallPictureIsNotEnlarged() {
        f->form->setPhoto(picture::Picture{PictureKind::Bitmap, filledImage(21, 12, Qt::blue)});
        f->open(editCaption());
        const QImage shot = f->find("Image1")->grab().toImage();
        // (131 − 21) / 2 = 55 and (102 − 12) / 2 = 45.
        QCOMPARE(shot.pixelColor(55, 45), QColor(Qt::blue));
        // 55 + 21 − 1 = 75 and 45 + 12 − 1 = 56 is the last blue pixel; one step past either
        // corner is background.
        QCOMPARE(shot.pixelColor(75, 56), QColor(Qt::blue));
        QVERIFY(shot.pixelColor(54, 45) != QColor(Qt::blue));
        QVERIFY(shot.pixelColor(76, 57) != QColor(Qt::blue));
    }

private:
    std::unique_ptr<EditorFixture> f;
    QString chosen;
};

QTEST_MAIN(TestEditorPhoto)
#include "tst_editor_photo.moc"
