/*
 * Checks the XDG autostart code against real files in a temporary XDG_CONFIG_HOME that init()
 * makes fresh before each test. Entries are read back with readEntryValue and splitExec. Launch
 * tests start an entry through gio or, failing that, by running its parsed Exec line, with a shell
 * script that writes its own path and argument count to a marker file. Data rows cover folder
 * names with shell, quoting and field-code characters. Other tests cover replacement, removal,
 * refused inputs, an unusable config folder, and how the folder is chosen from the environment.
 */
#include "Autostart.h"
#include "DesktopEntryReader.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using settings_test::readBytes;
using settings_test::readEntryValue;
using settings_test::splitExec;

namespace {

// Stands in for the tracker: tells which file was started and with how many arguments.
const QByteArray kNatalogScript = "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$#\" > \"$NATALOG_MARKER\"\n";

// Adds the folderName column and its rows; only the parsing test passes true and gets the tab and
// line-break row.
void addAwkwardFolders(bool withLineBreak) {
    QTest::addColumn<QString>("folderName");
    QTest::newRow("space") << "My Programs";
    QTest::newRow("double quote") << "say \"hi\"";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("dollar") << "$HOME and $(id)";
    QTest::newRow("percent") << "100% %c %%";
    QTest::newRow("backslash") << "back\\slash\\";
    QTest::newRow("backtick") << "`id`";
    QTest::newRow("cyrillic") << "Записная книжка";
    QTest::newRow("all at once") << "Мои \"программы\" $x `y` 50% a\\b; rm -rf ~ &";
    if (withLineBreak) {
        QTest::newRow("tab and line break") << "two\tlines\nhere";
    }
}

} // namespace

class TestXdgAutostart : public QObject {
    Q_OBJECT
private slots:
    // Replacing the unique_ptrs deletes the previous test's folders; XDG_CONFIG_HOME is pointed at
    // the new config folder so entries land there.
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        programs_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    }

    void entryParsesBackToTheProgram_data() { addAwkwardFolders(true); }
    void entryParsesBackToTheProgram() {
        QFETCH(QString, folderName);
        const QString program = programs_->filePath(folderName + "/Natalog");

        QVERIFY(platform::createXdgAutostart()->add("Natalog.exe", program.toStdString()));

        const QString entry = config_->filePath("autostart/Natalog.desktop");
        // Exactly one file appears, and it is named after the entry with ".exe" dropped and
        // ".desktop" added.
        QCOMPARE(QDir(config_->filePath("autostart")).entryList(QDir::Files), QStringList{"Natalog.desktop"});
        QCOMPARE(readEntryValue(entry, "Type"), std::optional<QString>("Application"));
        const auto exec = readEntryValue(entry, "Exec");
        QVERIFY(exec.has_value());
        // The Exec line must split back into exactly the program path with no arguments, which
        // proves the quoting round-trips for each awkward name.
        QCOMPARE(splitExec(*exec), std::optional<QStringList>(QStringList{program}));
    }

    // Started as a log-on would start it: by a desktop launcher reading the entry, never by us.
    void entryStartsTheProgram_data() { addAwkwardFolders(false); }
    void entryStartsTheProgram() {
        QFETCH(QString, folderName);
        const QString program = programs_->filePath(folderName + "/Natalog");
        QVERIFY(QDir().mkpath(programs_->filePath(folderName)));
        QVERIFY(settings_test::writeBytes(program, kNatalogScript));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(platform::createXdgAutostart()->add("Natalog.exe", program.toStdString()));
        const QString marker = config_->filePath("started");

        startEntry(config_->filePath("autostart/Natalog.desktop"), program, marker);

        // The script prints its own path and then its argument count, so the expected bytes are
        // the path followed by "0".
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(marker), program.toUtf8() + "\n0\n", 10000);
    }

    void laterEntryReplacesEarlierAndRemoveDeletesIt() {
        auto autostart = platform::createXdgAutostart();
        const QString entry = config_->filePath("autostart/Natalog.desktop");
        const QString other = config_->filePath("autostart/Other.desktop");
        QVERIFY(autostart->add("Natalog.exe", "/old/place/Natalog"));
        // An unrelated entry in the same folder must survive both the replacement and the removal.
        QVERIFY(settings_test::writeBytes(other, "[Desktop Entry]\n"));
        QVERIFY(autostart->add("Natalog.exe", "/new/place/Natalog"));
        QCOMPARE(splitExec(readEntryValue(entry, "Exec").value_or("")),
                 std::optional<QStringList>(QStringList{"/new/place/Natalog"}));
        // Written whole through a temporary file: nothing else is left in the folder.
        QCOMPARE(QDir(config_->filePath("autostart")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Natalog.desktop", "Other.desktop"}));

        QVERIFY(autostart->remove("Natalog.exe"));
        QVERIFY(!QFileInfo::exists(entry));
        // Removing again succeeds, so removal can be repeated safely.
        QVERIFY(autostart->remove("Natalog.exe")); // an absent entry is no failure
        QVERIFY(QFileInfo::exists(other));
    }

    void refusesWhatCouldStartAnotherProgram_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("program");
        // Each row must be refused: a bare name would be searched through PATH, a relative path
        // depends on the working directory, and the bytes are not valid UTF-8.
        QTest::newRow("program found through PATH") << QByteArray("Natalog.exe") << QByteArray("Natalog");
        QTest::newRow("relative program") << QByteArray("Natalog.exe") << QByteArray("bin/Natalog");
        QTest::newRow("path not in UTF-8") << QByteArray("Natalog.exe") << QByteArray("/opt/\xcf\xf0\xee/Natalog");
        // ".exe" leaves an empty entry name, "../" would write outside the autostart folder, and a
        // leading dot would make a hidden entry.
        QTest::newRow("empty name") << QByteArray(".exe") << QByteArray("/opt/Natalog");
        QTest::newRow("name leaving the folder") << QByteArray("../Natalog.exe") << QByteArray("/opt/Natalog");
        QTest::newRow("hidden name") << QByteArray(".Natalog.exe") << QByteArray("/opt/Natalog");
    }
    void refusesWhatCouldStartAnotherProgram() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, program);
        QVERIFY(!platform::createXdgAutostart()->add(name.toStdString(), program.toStdString()));
        // A refused add writes nothing, neither in the config folder nor in its autostart folder.
        QVERIFY(QDir(config_->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QDir(config_->filePath("autostart")).isEmpty());
    }

    void unwritableConfigFolderFails() {
        // XDG_CONFIG_HOME is pointed at an ordinary file, so no autostart folder can be made below
        // it; add must fail and leave the file's content as it was.
        const QString notAFolder = config_->filePath("file");
        QVERIFY(settings_test::writeBytes(notAFolder, "x"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder));
        QVERIFY(!platform::createXdgAutostart()->add("Natalog.exe", "/opt/Natalog"));
        QCOMPARE(readBytes(notAFolder), QByteArray("x"));
    }

    void configFolderFollowsTheEnvironment_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected"); // relative to the temporary folder, which is HOME here
        QTest::newRow("set") << true << QByteArray("<tmp>/cfg") << "cfg/autostart";
        QTest::newRow("unset") << false << QByteArray() << "home/.config/autostart";
        QTest::newRow("empty") << true << QByteArray() << "home/.config/autostart";
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require absolute
        // paths, so the folder falls back to $HOME/.config just as it does for an unset or empty
        // value.
        QTest::newRow("relative") << true << QByteArray("cfg") << "home/.config/autostart";
    }
    void configFolderFollowsTheEnvironment() {
        QFETCH(bool, set);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const QByteArray oldHome = qgetenv("HOME");
        // HOME is redirected below the temporary folder so the fallback never touches the real
        // home.
        qputenv("HOME", QFile::encodeName(config_->filePath("home")));
        // The "<tmp>" marker becomes the absolute temporary path, giving the "set" row an absolute
        // value.
        value.replace("<tmp>", QFile::encodeName(config_->path()));
        if (set) {
            qputenv("XDG_CONFIG_HOME", value);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }

        const QString folder = platform::xdgAutostartFolder();
        const bool added = platform::createXdgAutostart()->add("Natalog.exe", "/opt/Natalog");
        // HOME is restored before any comparison, since a failing QCOMPARE returns from the test
        // at once.
        qputenv("HOME", oldHome);

        QCOMPARE(folder, config_->filePath(expected));
        QVERIFY(added);
        // add creates the chosen folder when needed and writes the entry there.
        QVERIFY(QFileInfo::exists(config_->filePath(expected + "/Natalog.desktop")));
    }

private:
    // GLib checks that the program exists before it expands "%%", so gio refuses a folder with a percent
    // sign; launchers that follow the entry rules start it, and so does the reader here.
    static void startEntry(const QString& entry, const QString& program, const QString& marker) {
        qputenv("NATALOG_MARKER", QFile::encodeName(marker));
        if (!QStandardPaths::findExecutable("gio").isEmpty() && !program.contains(u'%')) {
            QCOMPARE(QProcess::execute("gio", {"launch", entry}), 0);
            return;
        }
        // The fallback starts the first Exec word with the remaining words as arguments, detached,
        // as a launcher would.
        const auto arguments = splitExec(readEntryValue(entry, "Exec").value_or(""));
        QVERIFY(arguments.has_value() && !arguments->isEmpty());
        QVERIFY(QProcess::startDetached(arguments->first(), arguments->mid(1)));
    }

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> programs_;
};

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
