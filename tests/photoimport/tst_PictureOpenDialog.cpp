/*
 * Tests the dialog built by createPictureOpenDialog: its twelve name filters and their order, its
 * options and default filter, case-insensitive listing of files, and the preview label that
 * follows currentChanged. The preview tests reach the label named "PicturePreview" and a child
 * object named "PicturePreviewLoader", whose "busy" property shows whether decoding is still under
 * way. Decoding happens in the background, so results that take time are waited for with
 * QTRY_COMPARE and QTRY_VERIFY while the event loop runs. initTestCase initialises the decoder
 * before any dialog is made.
 */
#include "DecoderSetup.h"
#include "PictureFilters.h"
#include "PictureOpenDialog.h"
#include "PicturePreview.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Path of a sample under the test data folder set by the build.
QString dataFile(const QString& name) {
    return QStringLiteral(VELLUMAR_TEST_DATA "/photoimport/") + name;
}

// Creates an empty file and closes it when file goes out of scope; the content is never read by
// the listing tests.
void touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot create %s", qPrintable(name));
    }
}

// The names the dialog's model lists in a folder so far; it reads folders in the background.
QStringList listedNames(QFileDialog& dialog, const QString& folder) {
    // The dialog's own QFileSystemModel exists only when it is built from widgets, which the
    // options test requires.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) {
        qFatal("the dialog has no file system model");
    }
    // rowCount grows as the model gathers the folder in the background, so the list may be
    // partial; callers poll with QTRY_COMPARE.
    const QModelIndex root = model->index(folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row) {
        names.append(model->index(row, 0, root).data().toString());
    }
    // Sorting is by code point, so capitals come first: "Pic.PnG", "SCAN.Tif", "old.Bmp",
    // "photo.jpg", "shot.jfif", which is how the expected lists are written.
    names.sort();
    return names;
}

} // namespace

class TestPictureOpenDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheFilterEntries_data();
    void listsTheFilterEntries();
    void setsTheDialogOptions();
    void matchesNamesInAnyCase_data();
    void matchesNamesInAnyCase();
    void previewsTheCurrentFile_data();
    void previewsTheCurrentFile();
    void previewIsDecodedAwayFromTheWindow();
};

void TestPictureOpenDialog::initTestCase() {
    photoimport::initializePhotoDecoder();
}

// Each row gives a filter's index, the description shown to the user and its patterns in capitals.
// The first entry joins all eleven groups that follow it, though JPEG2000 comes before MNG and DDS
// there and after them in the list.
void TestPictureOpenDialog::listsTheFilterEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("patterns");
    const QString all = QStringLiteral("*.BMP *.JPG *.JPEG *.JFIF *.JPE *.JIF *.GIF *.TGA *.TIF *.TIFF *.PCX *.PNG "
                                       "*.PSD *.PDD *.JP2 *.J2K *.J2C *.JPX *.JPC *.MNG *.DDS");
    QTest::newRow("all") << 0 << "Все поддерживаемые файлы" << all;
    QTest::newRow("bmp") << 1 << "Файлы BMP"
                         << "*.BMP";
    QTest::newRow("jpeg") << 2 << "Файлы JPG, JPEG"
                          << "*.JPG *.JPEG *.JFIF *.JPE *.JIF";
    QTest::newRow("gif") << 3 << "Файлы GIF"
                         << "*.GIF";
    QTest::newRow("tga") << 4 << "Файлы TGA"
                         << "*.TGA";
    QTest::newRow("tiff") << 5 << "Файлы TIF, TIFF"
                          << "*.TIF *.TIFF";
    QTest::newRow("pcx") << 6 << "Файлы PCX"
                         << "*.PCX";
    QTest::newRow("png") << 7 << "Файлы PNG"
                         << "*.PNG";
    QTest::newRow("psd") << 8 << "Файлы PSD, PDD"
                         << "*.PSD *.PDD";
    QTest::newRow("dds") << 9 << "Файлы DDS"
                         << "*.DDS";
    QTest::newRow("mng") << 10 << "Файлы MNG"
                         << "*.MNG";
    QTest::newRow("jpeg 2000") << 11 << "Файлы JPEG2000"
                               << "*.JP2 *.J2K *.J2C *.JPX *.JPC";
}

// The combo box shows the descriptions alone, as the classic filter string does.
void TestPictureOpenDialog::listsTheFilterEntries() {
    QFETCH(int, index);
    QFETCH(QString, description);
    QFETCH(QString, patterns);
    // An empty folder argument is passed, which is enough for checks that list no files.
    const auto dialog = photoimport::createPictureOpenDialog(nullptr, {});
    QCOMPARE(dialog->nameFilters().size(), 12);
    // A full filter is the description, a space and the patterns in brackets: index 1 gives "Файлы
    // BMP (*.BMP)".
    QCOMPARE(dialog->nameFilters().at(index), description + QStringLiteral(" (") + patterns + u')');
    // "fileTypeCombo" is the object name the widget-based QFileDialog gives its filter box.
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->itemText(index), description);
}

void TestPictureOpenDialog::setsTheDialogOptions() {
    const auto dialog = photoimport::createPictureOpenDialog(nullptr, {});
    // The object name is part of what the dialog sets, so it is checked with the options.
    QCOMPARE(dialog->objectName(), QStringLiteral("OpenPictureDialog1"));
    // The combined filter is selected when the dialog opens, and the combo box sits on its first
    // item.
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Все поддерживаемые файлы"));
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentIndex(), 0);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // A native dialog would have none of the combo box, model or preview label these tests look
    // up.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
    QVERIFY(dialog->isSizeGripEnabled());
    // Different minimum and maximum sizes mean the dialog can be resized, together with the size
    // grip.
    QVERIFY(dialog->minimumSize() != dialog->maximumSize());
}

// Each row gives a filter index and the names expected to be listed under it, already sorted as
// listedNames sorts them.
void TestPictureOpenDialog::matchesNamesInAnyCase_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all supported") << 0 << QStringList{"Pic.PnG", "SCAN.Tif", "old.Bmp", "photo.jpg", "shot.jfif"};
    QTest::newRow("jpeg only") << 2 << QStringList{"photo.jpg", "shot.jfif"};
    QTest::newRow("bmp only") << 1 << QStringList{"old.Bmp"};
}

void TestPictureOpenDialog::matchesNamesInAnyCase() {
    QFETCH(int, filter);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    // Names mix capitals and small letters against patterns written in capitals. "notes.txt" and
    // "photo.jpg.zip" fit no pattern, because the pattern must match the end of the name.
    for (const char* name :
         {"photo.jpg", "SCAN.Tif", "Pic.PnG", "shot.jfif", "old.Bmp", "notes.txt", "photo.jpg.zip"}) {
        touch(dir, QString::fromLatin1(name));
    }
    const auto dialog = photoimport::createPictureOpenDialog(nullptr, {});
    // The filter is chosen before the folder so the model lists the folder already filtered.
    dialog->selectNameFilter(dialog->nameFilters().at(filter));
    dialog->setDirectory(dir.path());
    // Polls until the listing matches or the default timeout runs out, since the model fills the
    // folder in the background.
    QTRY_COMPARE(listedNames(*dialog, dir.path()), listed);
}

// Each row gives a file, absolute or relative to the temporary folder made in the test, and the
// pixmap size expected on the label; an invalid QSize means no picture.
void TestPictureOpenDialog::previewsTheCurrentFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("small picture at its size") << dataFile(QStringLiteral("quad.psd")) << QSize(16, 12);
    // 640 x 320 shrinks by four on each side to 160 x 80, keeping its 2:1 shape.
    QTest::newRow("large picture shrunk") << QStringLiteral("large.png") << QSize(160, 80);
    QTest::newRow("large jpeg decoded reduced") << QStringLiteral("large.jpg") << QSize(160, 80);
    // The text file is empty, so it holds no picture.
    QTest::newRow("text shows nothing") << QStringLiteral("notes.txt") << QSize();
    // A folder is current, not a file, so there is nothing to decode.
    QTest::newRow("folder shows nothing") << QStringLiteral(VELLUMAR_TEST_DATA) << QSize();
}

void TestPictureOpenDialog::previewsTheCurrentFile() {
    QFETCH(QString, file);
    QFETCH(QSize, shown);
    QTemporaryDir dir;
    QImage large(640, 320, QImage::Format_RGB888);
    large.fill(Qt::darkCyan);
    QVERIFY(large.save(dir.filePath(QStringLiteral("large.png"))));
    QVERIFY(large.save(dir.filePath(QStringLiteral("large.jpg"))));
    touch(dir, QStringLiteral("notes.txt"));
    // Relative names are resolved in the temporary folder that holds the pictures written above.
    const QString path = QFileInfo(file).isAbsolute() ? file : dir.filePath(file);
    const auto dialog = photoimport::createPictureOpenDialog(nullptr, dir.path());
    auto* preview = dialog->findChild<QLabel*>(QStringLiteral("PicturePreview"));
    QVERIFY(preview != nullptr);
    // A 5 x 5 pixmap is put in place first, so a preview that left the label untouched would show
    // as 5 x 5 instead of the empty 0 x 0 expected.
    preview->setPixmap(QPixmap(5, 5));
    // The dialog's own signal is emitted directly, as QFileDialog does when the current file
    // changes.
    emit dialog->currentChanged(path);
    // A null pixmap reports 0 x 0, while an invalid QSize is -1 x -1, so rows with no picture
    // compare against 0 x 0.
    QTRY_COMPARE(preview->pixmap().size(), shown.isValid() ? shown : QSize(0, 0));
}

// A big picture takes its time to decode: the window goes on meanwhile, shows no stale picture, and a
// file chosen later wins over one whose decoding is still under way.
void TestPictureOpenDialog::previewIsDecodedAwayFromTheWindow() {
    QTemporaryDir dir;
    // 4000 x 3000 pixels at three bytes each is 36,000,000 bytes, so the decode is still running
    // when the next lines run.
    QImage large(4000, 3000, QImage::Format_RGB888);
    large.fill(Qt::darkCyan);
    QVERIFY(large.save(dir.filePath(QStringLiteral("large.png"))));
    const auto dialog = photoimport::createPictureOpenDialog(nullptr, dir.path());
    auto* preview = dialog->findChild<QLabel*>(QStringLiteral("PicturePreview"));
    QVERIFY(preview != nullptr);
    preview->setPixmap(QPixmap(5, 5));
    emit dialog->currentChanged(dir.filePath(QStringLiteral("large.png")));
    // Checked straight after the signal, before the event loop runs: the old 5 x 5 picture is
    // already gone and the large one is not yet shown.
    QVERIFY(preview->pixmap().isNull());
    // A second file is chosen while the first is still being decoded.
    emit dialog->currentChanged(dataFile(QStringLiteral("quad.psd")));
    QVERIFY(preview->pixmap().isNull());
    // The loader is found by object name, and its "busy" property is read through the meta-object.
    auto* loader = dialog->findChild<QObject*>(QStringLiteral("PicturePreviewLoader"));
    QVERIFY(loader != nullptr);
    QTRY_VERIFY(!loader->property("busy").toBool());
    // 16 x 12 is the sample shown at its own size; a shrunken large picture would be 160 x 120, so
    // the later choice wins.
    QCOMPARE(preview->pixmap().size(), QSize(16, 12));
}

// A full application object is created, since the dialog, its widgets and pixmaps need one.
QTEST_MAIN(TestPictureOpenDialog)
#include "tst_PictureOpenDialog.moc"
