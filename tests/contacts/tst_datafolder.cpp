/*
 * Tests how the data folder is chosen and created. chooseDataFolder is checked as a pure rule over
 * DataFolderFacts, with no file system involved, and findFolders is checked on the running test
 * program. createDataFolder is checked in temporary folders for the modes it sets, the modes it
 * leaves alone, symbolic links, relative paths, and the error it throws when a file blocks the
 * path.
 */
#include "DataFolder.h"
#include "IoError.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr char kInstall[] = "/usr/bin";

// Fills every field of DataFolderFacts, so each row states the program folder, its two flags,
// XDG_DATA_HOME and home, and all rows share the install folder /usr/bin.
contacts::DataFolderFacts facts(const std::string& programFolder, bool writable, bool holdsBook,
                                const std::string& xdgDataHome, const std::string& home = "/home/anna") {
    contacts::DataFolderFacts result;
    result.programFolder = programFolder;
    result.programFolderWritable = writable;
    result.programFolderHoldsBook = holdsBook;
    result.installFolder = kInstall;
    result.xdgDataHome = xdgDataHome;
    result.home = home;
    return result;
}

// Returns the permission bits including setuid, setgid and sticky, or mode_t(-1) when stat fails,
// which matches no mode a test expects.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// Sets the process umask while it lives, so a test can show the created folders do not follow it.
class Umask {
public:
    // umask installs the new mask and returns the old one, which the destructor puts back.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // Not copyable, so the old mask is restored exactly once.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

} // namespace

// Registers the struct with the meta-type system so QTest::addColumn can carry it as a row value.
Q_DECLARE_METATYPE(contacts::DataFolderFacts)

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void rule_data() {
        QTest::addColumn<contacts::DataFolderFacts>("facts");
        QTest::addColumn<QString>("expected");
        // Fallback under the home folder: home followed by ".local/share/" and the program's
        // folder name; a trailing slash on home gives the same path.
        const QString own = "/home/anna/.local/share/Vellumar/";
        QTest::newRow("writable program folder") << facts("/opt/book/", true, false, "") << "/opt/book/";
        // A writable program folder wins even when XDG_DATA_HOME is set, and the result gets a
        // trailing slash.
        QTest::newRow("writable, no trailing slash") << facts("/opt/book", true, false, "/x") << "/opt/book/";
        QTest::newRow("read-only program folder") << facts("/opt/book/", false, false, "") << own;
        // A program folder that already holds the book is kept even when it is read-only.
        QTest::newRow("read-only folder holding the book") << facts("/opt/book/", false, true, "/x") << "/opt/book/";
        // Otherwise an absolute XDG_DATA_HOME comes next, with the folder name and a slash
        // appended.
        QTest::newRow("XDG_DATA_HOME set") << facts("/opt/book/", false, false, "/data/anna") << "/data/anna/Vellumar/";
        QTest::newRow("XDG_DATA_HOME with slash")
            << facts("/opt/book/", false, false, "/data/anna/") << "/data/anna/Vellumar/";
        QTest::newRow("XDG_DATA_HOME empty") << facts("/opt/book/", false, false, "") << own;
        // A relative XDG_DATA_HOME is ignored and the home fallback is used.
        QTest::newRow("XDG_DATA_HOME relative") << facts("/opt/book/", false, false, "data/anna") << own;
        QTest::newRow("XDG_DATA_HOME dot-relative") << facts("/opt/book/", false, false, "./share") << own;
        QTest::newRow("home with slash") << facts("/opt/book/", false, false, "", "/home/anna/") << own;
        // Root and the owner of the install folder can write it; it still gets no data files.
        QTest::newRow("install folder writable (root)") << facts("/usr/bin/", true, false, "") << own;
        QTest::newRow("install folder, root's own home")
            << facts("/usr/bin/", true, false, "", "/root") << "/root/.local/share/Vellumar/";
        QTest::newRow("install folder holding the book") << facts("/usr/bin/", true, true, "") << "/usr/bin/";
        QTest::newRow("install folder read-only") << facts("/usr/bin/", false, false, "/d") << "/d/Vellumar/";
        // Only the install folder itself is excluded; a folder below it is used like any other
        // writable folder.
        QTest::newRow("below the install folder") << facts("/usr/bin/book/", true, false, "") << "/usr/bin/book/";
        QTest::newRow("no home, XDG_DATA_HOME set") << facts("/usr/bin/", false, false, "/d", "") << "/d/Vellumar/";
        // With neither an absolute XDG_DATA_HOME nor a home, the program folder is used as it is,
        // here /usr/bin/.
        QTest::newRow("no home at all") << facts("/usr/bin/", false, false, "", "") << "/usr/bin/";
        // A relative home counts as no home, just as a relative XDG_DATA_HOME does.
        QTest::newRow("relative home") << facts("/usr/bin/", false, false, "rel", "anna") << "/usr/bin/";
    }

    void rule() {
        QFETCH(contacts::DataFolderFacts, facts);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(contacts::chooseDataFolder(facts)), expected);
    }

    // The tests run from the build tree, a folder the user writes: the data stays beside the program.
    void runningProgramKeepsItsWritableFolder() {
        const contacts::Folders folders = contacts::findFolders();
        QCOMPARE(folders.program, contacts::programFolder());
        QCOMPARE(folders.data, folders.program);
    }

    void createdFoldersArePrivate_data() {
        QTest::addColumn<int>("mask");
        QTest::newRow("usual umask") << 022;
        QTest::newRow("no umask") << 0;
        // With this mask, folders made under the plain umask would lack the owner's write and
        // search bits; the test still expects 0700.
        QTest::newRow("umask taking the owner's bits") << 0277;
    }

    void createdFoldersArePrivate() {
        QFETCH(int, mask);
        QTemporaryDir dir;
        // The temporary folder is set to 0705 first, so the last check can show that a folder that
        // already existed is not changed.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        {
            // The umask holds only during the creation and is restored at the closing brace,
            // before any mode is read.
            Umask umask(static_cast<mode_t>(mask));
            contacts::createDataFolder(dir.filePath("share/deeper/Vellumar/").toStdString());
        }
        // Every missing level of the path is made, and each gets mode 0700.
        QCOMPARE(modeOf(dir.filePath("share")), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath("share/deeper")), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath("share/deeper/Vellumar")), mode_t(0700));
        QCOMPARE(modeOf(dir.path()), mode_t(0705));
    }

    // The user may have opened the folder to others on purpose; a later start does not take that back.
    void existingFolderKeepsItsPermissions() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Vellumar"));
        QVERIFY(QFile::setPermissions(dir.filePath("Vellumar"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                    QFile::ReadGroup | QFile::ExeGroup));
        QFile book(dir.filePath("Vellumar/Base.dat"));
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.close();
        contacts::createDataFolder(dir.filePath("Vellumar").toStdString());
        // Mode 0750 stays, and the Base.dat already inside is not removed.
        QCOMPARE(modeOf(dir.filePath("Vellumar")), mode_t(0750));
        QVERIFY(book.exists());
    }

    void linkToAFolderIsAccepted() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("Vellumar")));
        // The link counts as an existing folder and is not replaced by a real one.
        contacts::createDataFolder(dir.filePath("Vellumar/").toStdString());
        QVERIFY(QFileInfo(dir.filePath("Vellumar")).isSymLink());
    }

    // A file where a folder belongs stops the creation whoever runs it, root included; the text names the
    // folder the user has to look at.
    void failureNamesTheFolder_data() {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("wanted");
        // Both rows expect ENOTDIR: the file sits either on the folder's own name or on a parent
        // of it.
        QTest::newRow("file as the folder") << "Vellumar"
                                            << "Vellumar/";
        QTest::newRow("file as a parent") << "share"
                                          << "share/Vellumar";
    }

    void failureNamesTheFolder() {
        QFETCH(QString, blocked);
        QFETCH(QString, wanted);
        QTemporaryDir dir;
        QFile file(dir.filePath(blocked));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        try {
            contacts::createDataFolder(dir.filePath(wanted).toStdString());
            QFAIL("a folder was made over a file");
        } catch (const contacts::IoError& error) {
            QCOMPARE(error.errorNumber(), ENOTDIR);
            // The message names the wanted folder, not the blocking file, without its trailing
            // slash, between a fixed Russian prefix and the system text.
            QString shown = dir.filePath(wanted);
            if (shown.endsWith('/')) {
                shown.chop(1);
            }
            QCOMPARE(QString::fromUtf8(error.what()),
                     "Не удалось создать папку данных " + shown + ": " + QString::fromUtf8(std::strerror(ENOTDIR)));
        }
        // The blocking file is left in place.
        QVERIFY(QFileInfo(dir.filePath(blocked)).isFile());
    }

    void relativeFolderIsRefused() {
        // A relative path throws before anything is made, so no share folder appears in the
        // working directory.
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, contacts::createDataFolder("share/Vellumar"));
        QVERIFY(!QFileInfo::exists("share"));
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
