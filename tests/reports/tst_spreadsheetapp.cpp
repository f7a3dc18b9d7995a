/*
 * Tests how findApplication picks the desktop entry for workbooks from a sandbox of XDG folders.
 * Default lists are read from user config, system config and the data folders, with the current
 * desktop's lists first. Added and removed associations, hidden and shadowed ids, subfolder ids,
 * and TryExec and Exec checks also decide which entry counts. Among entries with no default, the
 * one marked by its id or its soffice --calc Exec wins, and otherwise the lowest id. Every row's
 * files are written together with the recording programs app and soffice. Other tests check that
 * the application check reads the exported environment and how XdgFolders parses that environment.
 */
#include "XdgSandbox.h"

#include <ApplicationLookup.h>
#include <SpreadsheetApp.h>
#include <XdgFolders.h>

#include <QDirIterator>
#include <QtTest>

namespace {

using Files = QList<QPair<QString, QByteArray>>;

const QByteArray kXlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const QByteArray kOds = "application/vnd.oasis.opendocument.spreadsheet";

// An empty exec leaves out the Exec line. Extra keys go after MimeType, and the type list always
// ends with a separator.
QByteArray entry(const QByteArray& mimeTypes, const QByteArray& extra = {}, const QByteArray& exec = "@BIN@/app %f") {
    QByteArray text = "# made by the test\n[Desktop Entry]\nType=Application\nName=App\n";
    if (!exec.isEmpty()) {
        text += "Exec=" + exec + "\n";
    }
    return text + "MimeType=" + mimeTypes + ";\n" + extra;
}

// Writes one group holding one key for the workbook type. The ids are written as given, and rows
// use them both with and without a trailing separator.
QByteArray mimeApps(const QByteArray& group, const QByteArray& ids) {
    return "[" + group + "]\n" + kXlsx + "=" + ids + "\n";
}

// Paths are relative to the sandbox root. foldersFromTheEnvironment shows config as the user's
// config home, data as the data home, and share1 then share2 as the data folders.
const QString kUser = QStringLiteral("config/mimeapps.list");
const QString kSystem = QStringLiteral("etc-xdg/mimeapps.list");
const QString kHomeApps = QStringLiteral("data/applications/");
const QString kApps1 = QStringLiteral("share1/applications/");
const QString kApps2 = QStringLiteral("share2/applications/");

// Stops at the first failed write. The two programs are written for every row, so "nothing
// installed" shows that a program with no entry is not an application.
bool writeAll(fixture::XdgSandbox& sandbox, const Files& files) {
    for (const auto& [path, text] : files) {
        if (!sandbox.writeFile(path, text)) {
            return false;
        }
    }
    return sandbox.writeRecordingProgram(QStringLiteral("app")) &&
           sandbox.writeRecordingProgram(QStringLiteral("soffice"));
}

} // namespace

Q_DECLARE_METATYPE(Files)

class TestSpreadsheetApp : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("desktops");
        QTest::addColumn<QString>("chosen"); // empty: none

        // With no default, a.desktop is chosen as the lower id, as the row on another desktop's
        // list shows.
        const Files twoEntries{{kApps1 + "a.desktop", entry(kXlsx)}, {kApps1 + "b.desktop", entry(kXlsx)}};
        auto withTwo = [&twoEntries](Files more) { return twoEntries + more; };

        QTest::newRow("nothing installed") << Files{} << QStringList() << "";
        QTest::newRow("an entry for another type only")
            << Files{{kApps1 + "a.desktop", entry(kOds)}} << QStringList() << "";
        QTest::newRow("one entry declares the type")
            << Files{{kApps2 + "gnumeric.desktop", entry(kXlsx)}} << QStringList() << "gnumeric.desktop";
        QTest::newRow("the type among others")
            << Files{{kApps1 + "a.desktop", entry("text/csv;" + kXlsx + ";" + kOds)}} << QStringList() << "a.desktop";
        // An incomplete cache does not hide an entry that is found in the folder itself.
        QTest::newRow("a mimeinfo.cache that does not know the entry")
            << Files{{kApps1 + "a.desktop", entry(kXlsx)},
                     {kApps1 + "mimeinfo.cache", "[MIME Cache]\n" + kOds + "=x.desktop;\n"}}
            << QStringList() << "a.desktop";
        // A cache naming an id whose file is gone yields nothing.
        QTest::newRow("a mimeinfo.cache naming an entry that is gone")
            << Files{{kApps1 + "mimeinfo.cache", "[MIME Cache]\n" + kXlsx + "=gone.desktop;\n"}} << QStringList() << "";

        QTest::newRow("the default among two")
            << withTwo({{kUser, mimeApps("Default Applications", "b.desktop;")}}) << QStringList() << "b.desktop";
        // The default list is walked in order, and an id with no entry is skipped.
        QTest::newRow("a default not installed, the next one")
            << withTwo({{kUser, mimeApps("Default Applications", "gone.desktop;b.desktop;")}}) << QStringList()
            << "b.desktop";
        QTest::newRow("the system's default")
            << withTwo({{kSystem, mimeApps("Default Applications", "b.desktop")}}) << QStringList() << "b.desktop";
        // The user's config is read before the list in share1.
        QTest::newRow("the user's default before the distribution's")
            << withTwo({{kUser, mimeApps("Default Applications", "b.desktop")},
                        {kApps1 + "mimeapps.list", mimeApps("Default Applications", "a.desktop")}})
            << QStringList() << "b.desktop";
        QTest::newRow("the distribution's default")
            << withTwo({{kApps2 + "mimeapps.list", mimeApps("Default Applications", "b.desktop")}}) << QStringList()
            << "b.desktop";
        // With desktops gnome and kde, config/kde-mimeapps.list comes before config/mimeapps.list.
        // The missing list for gnome is simply passed over.
        QTest::newRow("the current desktop's default first")
            << withTwo({{QStringLiteral("config/kde-mimeapps.list"), mimeApps("Default Applications", "b.desktop")},
                        {kUser, mimeApps("Default Applications", "a.desktop")}})
            << QStringList{"gnome", "kde"} << "b.desktop";
        QTest::newRow("another desktop's default is not read")
            << withTwo({{QStringLiteral("config/kde-mimeapps.list"), mimeApps("Default Applications", "b.desktop")}})
            << QStringList{"gnome"} << "a.desktop";
        // The hidden default is skipped in favour of the next default, c, not the lower id b.
        QTest::newRow("a default of a hidden entry, the next one")
            << Files{{kApps1 + "a.desktop", entry(kXlsx, "Hidden=true\n")},
                     {kApps1 + "b.desktop", entry(kXlsx)},
                     {kApps1 + "c.desktop", entry(kXlsx)},
                     {kUser, mimeApps("Default Applications", "a.desktop;c.desktop")}}
            << QStringList() << "c.desktop";

        // The added association makes z eligible even though it declares only the other type, and
        // it wins over a.
        QTest::newRow("an added association") << Files{{kApps1 + "a.desktop", entry(kXlsx)},
                                                       {kApps1 + "z.desktop", entry(kOds)},
                                                       {kUser, mimeApps("Added Associations", "z.desktop;")}}
                                              << QStringList() << "z.desktop";
        // A default comes before an added association in the same file.
        QTest::newRow("the default before an added association")
            << withTwo({{kUser, mimeApps("Added Associations", "a.desktop;") +
                                    mimeApps("Default Applications", "b.desktop;")}})
            << QStringList() << "b.desktop";
        QTest::newRow("a removed association")
            << withTwo({{kUser, mimeApps("Removed Associations", "a.desktop;")}}) << QStringList() << "b.desktop";
        QTest::newRow("removed, none left")
            << Files{{kApps1 + "a.desktop", entry(kXlsx)}, {kSystem, mimeApps("Removed Associations", "a.desktop")}}
            << QStringList() << "";
        // A removal in the user's config also voids the system's default naming b, so a remains.
        QTest::newRow("removed above a lower default")
            << withTwo({{kUser, mimeApps("Removed Associations", "b.desktop")},
                        {kSystem, mimeApps("Default Applications", "b.desktop")}})
            << QStringList() << "a.desktop";
        // A removal in share1 does not reach an entry in the data home, which is searched before
        // it.
        QTest::newRow("removed by a folder below the entry's")
            << Files{{kHomeApps + "a.desktop", entry(kXlsx)},
                     {kApps1 + "mimeapps.list", mimeApps("Removed Associations", "a.desktop")}}
            << QStringList() << "a.desktop";

        QTest::newRow("hidden") << withTwo({{kApps1 + "a.desktop", entry(kXlsx, "Hidden=true\n")}}) << QStringList()
                                << "b.desktop";
        // A hidden entry in the data home hides the entry with the same id in share1.
        QTest::newRow("hidden above hides the same id below")
            << Files{{kHomeApps + "a.desktop", entry(kXlsx, "Hidden=true\n")}, {kApps1 + "a.desktop", entry(kXlsx)}}
            << QStringList() << "";
        // The data-home file has the same id as share2's libreoffice/calc.desktop and shadows it.
        // Because it lacks the type, nothing is found.
        QTest::newRow("an entry above without the type shadows one below")
            << Files{{kHomeApps + "libreoffice-calc.desktop", entry(kOds)},
                     {kApps2 + "libreoffice/calc.desktop", entry(kXlsx)}}
            << QStringList() << "";
        // A subfolder joins the id with a dash: libreoffice/calc.desktop becomes
        // libreoffice-calc.desktop.
        QTest::newRow("a subfolder names the id") << Files{{kApps2 + "libreoffice/calc.desktop", entry(kXlsx)}}
                                                  << QStringList() << "libreoffice-calc.desktop";
        // A TryExec program that cannot be found drops the entry.
        QTest::newRow("TryExec not found")
            << Files{{kApps1 + "a.desktop", entry(kXlsx, "TryExec=no-such-program-of-vellumar-tests\n")}}
            << QStringList() << "";
        QTest::newRow("TryExec found") << Files{{kApps1 + "a.desktop", entry(kXlsx, "TryExec=@BIN@/app\n")}}
                                       << QStringList() << "a.desktop";
        // An entry with no Exec, one whose program is missing, or one with an unknown field code
        // is never chosen.
        QTest::newRow("no Exec") << Files{{kApps1 + "a.desktop", entry(kXlsx, {}, {})}} << QStringList() << "";
        QTest::newRow("the program of Exec not found")
            << Files{{kApps1 + "a.desktop", entry(kXlsx, {}, "@BIN@/gone %f")}} << QStringList() << "";
        QTest::newRow("Exec with a code the rules do not know")
            << Files{{kApps1 + "a.desktop", entry(kXlsx, {}, "@BIN@/app %z")}} << QStringList() << "";
        // Only entries of Type=Application count.
        QTest::newRow("not an application")
            << Files{{kApps1 + "a.desktop", entry(kXlsx).replace("Type=Application", "Type=Link")}} << QStringList()
            << "";
        // NoDisplay does not exclude an entry.
        QTest::newRow("NoDisplay is fine")
            << Files{{kApps1 + "a.desktop", entry(kXlsx, "NoDisplay=true\n")}} << QStringList() << "a.desktop";

        // The preferred entry beats abacus, which would win by the alphabet.
        QTest::newRow("LibreOffice Calc by its id before the alphabet")
            << Files{{kApps1 + "abacus.desktop", entry(kXlsx)}, {kApps2 + "libreoffice-calc.desktop", entry(kXlsx)}}
            << QStringList() << "libreoffice-calc.desktop";
        QTest::newRow("LibreOffice Calc by its Exec before the alphabet")
            << Files{{kApps1 + "abacus.desktop", entry(kXlsx)},
                     {kApps1 + "office.desktop", entry(kXlsx, {}, "@BIN@/soffice --calc %U")}}
            << QStringList() << "office.desktop";
        // An soffice Exec without --calc gets no preference.
        QTest::newRow("LibreOffice without --calc is not Calc")
            << Files{{kApps1 + "abacus.desktop", entry(kXlsx)},
                     {kApps1 + "office.desktop", entry(kXlsx, {}, "@BIN@/soffice %U")}}
            << QStringList() << "abacus.desktop";
        // Ids are compared whatever their folder: alpha in share2 beats zeta in the data home.
        QTest::newRow("otherwise the first id, whatever the folder")
            << Files{{kHomeApps + "zeta.desktop", entry(kXlsx)}, {kApps2 + "alpha.desktop", entry(kXlsx)}}
            << QStringList() << "alpha.desktop";
    }

    void choice() {
        QFETCH(Files, files);
        QFETCH(QStringList, desktops);
        QFETCH(QString, chosen);
        fixture::XdgSandbox sandbox;
        QVERIFY(writeAll(sandbox, files));
        // The folders come from the sandbox directly, not from the environment.
        const std::optional<platform::DesktopEntry> found =
            platform::findApplication(QString::fromLatin1(kXlsx), sandbox.folders(desktops));
        QCOMPARE(found ? found->id : QString(), chosen);
        if (found) {
            // A found entry's path is a real file inside the sandbox.
            QVERIFY(found->path.startsWith(sandbox.root()));
            QVERIFY(QFileInfo::exists(found->path));
        }
    }

    // The check asks the folders the environment names at the time of asking; no cache is built first.
    void checkAnswersFromTheEnvironment_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("exists");
        QTest::newRow("none") << Files{{kApps1 + "a.desktop", entry(kOds)}} << false;
        QTest::newRow("one") << Files{{kApps2 + "a.desktop", entry(kXlsx)}} << true;
    }

    void checkAnswersFromTheEnvironment() {
        QFETCH(Files, files);
        QFETCH(bool, exists);
        fixture::XdgSandbox sandbox;
        QVERIFY(writeAll(sandbox, files));
        sandbox.exportEnvironment();
        // No cache file exists anywhere in the sandbox, so the answer must come from scanning the
        // entries themselves.
        QDirIterator everything(sandbox.root(), QDir::Files, QDirIterator::Subdirectories);
        while (everything.hasNext()) {
            QVERIFY(!everything.next().endsWith(QLatin1String("mimeinfo.cache")));
        }
        // The check answers true only when an application for the workbook type is installed,
        // whatever id string is asked for here.
        QCOMPARE(platform::createSpreadsheetAppCheck()->progIDExists(QStringLiteral("Excel.Application")), exists);
    }

    void foldersFromTheEnvironment() {
        fixture::XdgSandbox sandbox;
        // The desktop list is split on colons and lower-cased: KDE:X-Generic gives kde and
        // x-generic.
        sandbox.exportEnvironment("KDE:X-Generic");
        platform::XdgFolders folders = platform::XdgFolders::fromEnvironment();
        QCOMPARE(folders.configHome, sandbox.path(QStringLiteral("config")));
        QCOMPARE(folders.dataDirs,
                 (QStringList{sandbox.path(QStringLiteral("share1")), sandbox.path(QStringLiteral("share2"))}));
        QCOMPARE(folders.desktops, (QStringList{"kde", "x-generic"}));
        // The data home's applications folder is searched first.
        QCOMPARE(folders.applicationFolders().first(), sandbox.path(QStringLiteral("data/applications")));

        // Relative folders are ignored, as the rules say, and the defaults take their place.
        qputenv("XDG_CONFIG_DIRS", "relative/xdg");
        // Every folder here is relative, so all of them are dropped and the standard defaults are
        // used.
        qputenv("XDG_DATA_DIRS", "relative:also/relative");
        qputenv("XDG_DATA_HOME", "relative");
        folders = platform::XdgFolders::fromEnvironment();
        QCOMPARE(folders.configDirs, QStringList{"/etc/xdg"});
        QCOMPARE(folders.dataDirs, (QStringList{"/usr/local/share", "/usr/share"}));
        // The data home falls back to .local/share under the user's home folder.
        QCOMPARE(folders.dataHome, QDir::homePath() + QStringLiteral("/.local/share"));
    }
};

QTEST_MAIN(TestSpreadsheetApp)
#include "tst_spreadsheetapp.moc"
