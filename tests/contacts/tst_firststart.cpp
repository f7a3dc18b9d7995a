/*
 * Tests createMissingFiles, which prepares a data folder at start. It makes an empty Base.dat, an
 * empty Setting.dat and a Photos folder where they are missing, and leaves existing ones as they
 * are. It also clears the temporaries that cut-off photo writes leave in Photos. A failure on
 * Base.dat throws IoError and stops the rest, while a failure on Photos is ignored; the path
 * helpers that join a folder to these names are checked too.
 */
#include "FirstStart.h"
#include "IoError.h"
#include "ProgramFolder.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void emptyFolderGetsEverything() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        // The folder is passed without a trailing slash here and with one in the next test; both
        // are accepted.
        contacts::createMissingFiles(folder);
        QCOMPARE(QFileInfo(dir.filePath("Base.dat")).size(), qint64(0));
        QCOMPARE(QFileInfo(dir.filePath("Setting.dat")).size(), qint64(0));
        QVERIFY(QFileInfo(dir.filePath("Photos")).isDir());
    }

    void secondStartTouchesNothing() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        QFile base(dir.filePath("Base.dat"));
        QVERIFY(base.open(QIODevice::WriteOnly));
        base.write(QByteArray(728, 'x'));
        base.close();
        QFile setting(dir.filePath("Setting.dat"));
        QVERIFY(setting.open(QIODevice::WriteOnly));
        setting.write(QByteArray::fromHex("0100"));
        setting.close();
        QVERIFY(QDir(dir.path()).mkdir("Photos"));
        QFile photo(dir.filePath("Photos/3.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("BM");
        photo.close();

        // Every file and folder already exists, so nothing is created or rewritten.
        contacts::createMissingFiles(folder);

        QCOMPARE(QFileInfo(dir.filePath("Base.dat")).size(), qint64(728));
        QVERIFY(setting.open(QIODevice::ReadOnly));
        QCOMPARE(setting.readAll(), QByteArray::fromHex("0100"));
        QVERIFY(QFileInfo::exists(dir.filePath("Photos/3.jpg")));
    }

    // Base.dat that cannot be created stops the creation there: nothing after it is made.
    void failedBaseStopsTheCreation() {
        QTemporaryDir dir;
        // The link points into folders that do not exist, so Base.dat cannot be created through
        // it.
        QVERIFY(QFile::link(dir.filePath("no/such/folder/Base.dat"), dir.filePath("Base.dat")));
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, contacts::createMissingFiles(dir.path().toStdString()));
        QVERIFY(!QFileInfo::exists(dir.filePath("Photos")));
        QVERIFY(!QFileInfo::exists(dir.filePath("Setting.dat")));
    }

    void failedPhotosFolderIsSilent() {
        QTemporaryDir dir;
        // A dangling link named Photos makes the folder creation fail, yet no exception comes out
        // and Setting.dat is still made.
        QVERIFY(QFile::link(dir.filePath("no/such/Photos"), dir.filePath("Photos")));
        contacts::createMissingFiles(dir.path().toStdString());
        QVERIFY(QFileInfo::exists(dir.filePath("Setting.dat")));
    }

    // Only the temporaries of our own photo writes go: a user's file that merely looks similar stays.
    void leftoversOfCutPhotoWritesAreRemoved() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Photos"));
        // Each kept name differs from the removed form in one respect: no leading dot, a stem that
        // is not a number, a suffix of five characters, no "vellumar-" marker, or not a photo name
        // at all.
        const QStringList kept{"3.jpg",
                               "3.jpg.bak",
                               "notes.txt",
                               "x.jpg.Ab3xYz",
                               "12.jpg.Ab3xY",
                               "3.jpg.Ab3xYz",
                               "7.jpg.abcdef",
                               "120.jpg.000000",
                               ".3.jpg.Ab3xYz",
                               ".x.jpg.vellumar-Ab3xYz",
                               ".3.jpg.vellumar-Ab3xY",
                               "3.jpg.vellumar-Ab3xYz"};
        // Removed names are a dot, a numbered .jpg name, ".vellumar-" and six characters; the name
        // photoTemporaryName makes is removed as well, so the clean-up matches the writer's own
        // names.
        const QStringList removed{".3.jpg.vellumar-Ab3xYz", ".120.jpg.vellumar-000000",
                                  QString::fromStdString(contacts::photoTemporaryName("5.jpg", "Zz09aB"))};
        for (const QString& name : kept + removed) {
            QFile file(dir.filePath("Photos/" + name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        contacts::createMissingFiles(dir.path().toStdString());
        // QDir::Hidden is needed so the names that start with a dot are listed.
        QStringList left = QDir(dir.filePath("Photos")).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = kept;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // "Photos" may be a link to a folder of the user's; the clean-up never reaches through it, and a
    // name of ours that is not a plain file (a folder, a link to elsewhere) is not removed either.
    void cleanUpStaysInItsOwnFolder() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QStringList theirs{"7.jpg.abcdef", ".7.jpg.vellumar-abcdef"};
        for (const QString& name : theirs) {
            QFile file(elsewhere.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(elsewhere.path(), dir.filePath("Photos")));
        contacts::createMissingFiles(dir.path().toStdString());
        QStringList left = QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Both files behind the linked Photos survive, including one whose name matches the
        // removed form.
        QCOMPARE(left, (QStringList{".7.jpg.vellumar-abcdef", "7.jpg.abcdef"}));

        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkdir("Photos"));
        QVERIFY(QDir(other.path()).mkdir("Photos/.1.jpg.vellumar-folder"));
        QVERIFY(QFile::link(elsewhere.filePath("7.jpg.abcdef"), other.filePath("Photos/.2.jpg.vellumar-linked")));
        contacts::createMissingFiles(other.path().toStdString());
        // A folder and a link that carry a removable name are both left, and the file the link
        // points to is untouched.
        QVERIFY(QFileInfo(other.filePath("Photos/.1.jpg.vellumar-folder")).isDir());
        QVERIFY(QFileInfo(other.filePath("Photos/.2.jpg.vellumar-linked")).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere.filePath("7.jpg.abcdef")));
    }

    void paths() {
        // photoPath joins the folder, "Photos/", the number and ".jpg", adding the slash after the
        // folder only where it is missing.
        QCOMPARE(contacts::photoPath("/opt/book/", 17), std::string("/opt/book/Photos/17.jpg"));
        QCOMPARE(contacts::photoPath("/opt/book", 0), std::string("/opt/book/Photos/0.jpg"));
        QCOMPARE(contacts::basePath("/opt/book"), std::string("/opt/book/Base.dat"));
        QCOMPARE(contacts::settingPath("/opt/book/"), std::string("/opt/book/Setting.dat"));
        const std::string folder = contacts::programFolder();
        QVERIFY(folder.ends_with("/"));
        QVERIFY(contacts::programFilePath().starts_with(folder));
    }
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
