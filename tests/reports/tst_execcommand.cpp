/*
 * Tests how an Exec line from a Desktop Entry file becomes a program and its argument list for
 * opening one report file. Each data row writes a small entry file under the given id, with the
 * Exec line and Icon, and reads it back with readDesktopEntry. It then builds the command with
 * workbookCommand for workbook rows, or with commandForFile otherwise, and compares the program
 * followed by its arguments with the expected list. An empty expected list marks a refused line
 * and matches a result with no command. In expected lists, the marker @ENTRY@ is replaced by the
 * entry file's path, which is known only once the temporary folder exists.
 */
#include <DesktopEntry.h>
#include <ExecCommand.h>
#include <SpreadsheetOpener.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An absolute path with a space and non-ASCII letters, so every %f row also checks that the path
// reaches the program as one argument, unquoted and unencoded.
const QString kFile = QStringLiteral("/tmp/vellumar-report-a1B2c3/Мой отчёт.xlsx");
// What %u and %U are expected to make of kFile: a file URL with its space and non-ASCII letters
// percent-encoded.
const QString kUrl =
    QStringLiteral("file:///tmp/vellumar-report-a1B2c3/%D0%9C%D0%BE%D0%B9%20%D0%BE%D1%82%D1%87%D1%91%D1%82.xlsx");

} // namespace

class TestExecCommand : public QObject {
    Q_OBJECT
private slots:
    // Each Exec line is written into a Desktop Entry file as it would stand there and read back, so the
    // string escapes of the file come before the quoting rules, as the rules order them.
    void command_data() {
        // The entry's file name; the workbook rows change it together with the program to show
        // which entries get the extra option.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("execLine");
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<bool>("asWorkbook");
        // Workbook rows take the file through workbookCommand instead of commandForFile.
        QTest::addColumn<QStringList>("command"); // program, then arguments; empty: refused

        // Compared against the empty list that command() builds when no command comes back.
        const QStringList refused;
        QTest::newRow("a path") << "a.desktop" << QByteArray("gnumeric %f") << QByteArray() << false
                                << QStringList{"gnumeric", kFile};
        QTest::newRow("a list of paths") << "a.desktop" << QByteArray("/opt/x/bin/x --open %F") << QByteArray() << false
                                         << QStringList{"/opt/x/bin/x", "--open", kFile};
        QTest::newRow("a URL") << "a.desktop" << QByteArray("x %u") << QByteArray() << false << QStringList{"x", kUrl};
        // %U, like %u, yields a single URL here because there is only one file to pass.
        QTest::newRow("a list of URLs") << "a.desktop" << QByteArray("x %U") << QByteArray() << false
                                        << QStringList{"x", kUrl};
        QTest::newRow("a code inside a word")
            << "a.desktop" << QByteArray("x --file=%f") << QByteArray() << false << QStringList{"x", "--file=" + kFile};
        // With no file code in the line, the path is added as the last argument.
        QTest::newRow("no file code: the path goes last") << "a.desktop" << QByteArray("x --new-window") << QByteArray()
                                                          << false << QStringList{"x", "--new-window", kFile};
        QTest::newRow("blanks between words")
            << "a.desktop" << QByteArray("  x \t -a   %f  ") << QByteArray() << false << QStringList{"x", "-a", kFile};
        QTest::newRow("a quoted word with spaces")
            << "a.desktop" << QByteArray("\"/opt/My Office/calc\" \"--title=a b\" %f") << QByteArray() << false
            << QStringList{"/opt/My Office/calc", "--title=a b", kFile};
        // A quoted part joins the unquoted text around it, so --name="a b"c stays one argument.
        QTest::newRow("quotes inside a word") << "a.desktop" << QByteArray("x --name=\"a b\"c %f") << QByteArray()
                                              << false << QStringList{"x", "--name=a bc", kFile};
        QTest::newRow("an empty quoted word")
            << "a.desktop" << QByteArray("x \"\" %f") << QByteArray() << false << QStringList{"x", "", kFile};
        QTest::newRow("escaped quote, dollar and backquote")
            << "a.desktop" << QByteArray("x \"say \\\"hi\\\" \\$HOME \\`id\\`\" %f") << QByteArray() << false
            << QStringList{"x", "say \"hi\" $HOME `id`", kFile};
        // The C++ literal puts four backslashes in the file. The file's string escapes halve them
        // to two, and the quoting rule halves them again to one, giving C:\dir.
        QTest::newRow("a backslash is four in the file") << "a.desktop" << QByteArray("x \"C:\\\\\\\\dir\" %f")
                                                         << QByteArray() << false << QStringList{"x", "C:\\dir", kFile};
        // %% becomes one percent sign, both bare and inside quotes.
        QTest::newRow("a percent sign") << "a.desktop" << QByteArray("x --zoom=100%% \"50%%\" %f") << QByteArray()
                                        << false << QStringList{"x", "--zoom=100%", "50%", kFile};
        // %i expands to two arguments, --icon and the Icon value; the next row shows that an empty
        // Icon drops both.
        QTest::newRow("the icon") << "a.desktop" << QByteArray("x %i %f") << QByteArray("x-office") << false
                                  << QStringList{"x", "--icon", "x-office", kFile};
        QTest::newRow("no icon, no option")
            << "a.desktop" << QByteArray("x %i %f") << QByteArray() << false << QStringList{"x", kFile};
        // %c takes the Name value, chosen as the header's comment describes; spaces around the
        // equals sign are allowed.
        QTest::newRow("the name") << "a.desktop" << QByteArray("x --class %c %f") << QByteArray() << false
                                  << QStringList{"x", "--class", "Таблицы", kFile};
        QTest::newRow("the entry's file")
            << "a.desktop" << QByteArray("x %k %f") << QByteArray() << false << QStringList{"x", "@ENTRY@", kFile};
        // Deprecated codes expand to nothing and leave no empty argument behind.
        QTest::newRow("deprecated codes go")
            << "a.desktop" << QByteArray("x %d %D %n %N %v %m %f") << QByteArray() << false << QStringList{"x", kFile};
        // Refused rows: an unknown code, a percent sign with nothing after it, an unclosed quote
        // and a line of blanks each give no command.
        QTest::newRow("an unknown code") << "a.desktop" << QByteArray("x %z %f") << QByteArray() << false << refused;
        QTest::newRow("a lone percent sign at the end")
            << "a.desktop" << QByteArray("x %f 5%") << QByteArray() << false << refused;
        QTest::newRow("an open quote") << "a.desktop" << QByteArray("x \"%f") << QByteArray() << false << refused;
        QTest::newRow("no words") << "a.desktop" << QByteArray("   ") << QByteArray() << false << refused;

        // In workbook rows with a soffice or libreoffice program, -n goes after the program's own
        // options and before the file or its code; with no file code it goes before the appended
        // path.
        QTest::newRow("LibreOffice Calc: -n before the file")
            << "libreoffice-calc.desktop" << QByteArray("libreoffice --calc %U") << QByteArray() << true
            << QStringList{"libreoffice", "--calc", "-n", kUrl};
        QTest::newRow("soffice by its program")
            << "office.desktop" << QByteArray("/usr/lib/libreoffice/program/soffice --calc %f") << QByteArray() << true
            << QStringList{"/usr/lib/libreoffice/program/soffice", "--calc", "-n", kFile};
        QTest::newRow("a versioned LibreOffice")
            << "libreoffice7.6-calc.desktop" << QByteArray("/opt/libreoffice7.6/program/soffice --calc %U")
            << QByteArray() << true << QStringList{"/opt/libreoffice7.6/program/soffice", "--calc", "-n", kUrl};
        QTest::newRow("LibreOffice without a file code")
            << "libreoffice-calc.desktop" << QByteArray("libreoffice --calc") << QByteArray() << true
            << QStringList{"libreoffice", "--calc", "-n", kFile};
        // -n is placed ahead of the @@u marker, so it stays among the program's options and not
        // among the forwarded file arguments.
        QTest::newRow("LibreOffice's Flatpak: -n before the forwarding marker")
            << "org.libreoffice.LibreOffice.calc.desktop"
            << QByteArray("/usr/bin/flatpak run --branch=stable --command=libreoffice org.libreoffice.LibreOffice "
                          "--calc @@u %U @@")
            << QByteArray() << true
            << QStringList{"/usr/bin/flatpak",
                           "run",
                           "--branch=stable",
                           "--command=libreoffice",
                           "org.libreoffice.LibreOffice",
                           "--calc",
                           "-n",
                           "@@u",
                           kUrl,
                           "@@"};
        // Other programs get the file with no extra option.
        QTest::newRow("another application opens the file itself")
            << "gnumeric.desktop" << QByteArray("gnumeric %U") << QByteArray() << true << QStringList{"gnumeric", kUrl};
        // A program name that only begins like soffice is not matched, so no -n is added.
        QTest::newRow("a name that only looks like it") << "sofficer.desktop" << QByteArray("sofficer %f")
                                                        << QByteArray() << true << QStringList{"sofficer", kFile};
    }

    void command() {
        QFETCH(QString, id);
        QFETCH(QByteArray, execLine);
        QFETCH(QByteArray, icon);
        QFETCH(bool, asWorkbook);
        QFETCH(QStringList, command);
        // The temporary folder and its entry file are removed when the row ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(id);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The plain Name counts, not a translation, and of a key given twice the first.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName[ru]=Другое\nName = Таблицы\nName=Второе\n")
                       .toUtf8());
        // Icon= is written even when empty, so the icon rows differ only in its value.
        file.write("Exec=" + execLine + "\nIcon=" + icon + "\n");
        file.close();
        const std::optional<platform::DesktopEntry> entry = platform::readDesktopEntry(path, id, 0);
        QVERIFY(entry);
        const std::optional<platform::LaunchCommand> built =
            asWorkbook ? platform::workbookCommand(*entry, kFile) : platform::commandForFile(*entry, kFile);
        // A missing command compares as an empty list, which matches the refused rows.
        QCOMPARE(built ? QStringList{built->program} + built->arguments : QStringList(),
                 QStringList(command).replaceInStrings(QStringLiteral("@ENTRY@"), path));
    }
};

QTEST_MAIN(TestExecCommand)
#include "tst_execcommand.moc"
