/*
 * Writes a desktop entry and a recording program into a sandbox of XDG folders, exports that
 * sandbox as the environment, writes a one-person contact base and runs the all-contacts report
 * through the XLSX writer with the platform's spreadsheet opener. The first test waits until the
 * recording program has logged its arguments. It then checks them against each row's expected
 * list, with the report's path or file URL put in for the placeholders. The second test installs
 * only an entry for another type, runs the report command through the application check, and
 * expects one information message and an empty temporary folder.
 */
#include "ReportFixture.h"
#include "XdgSandbox.h"

#include <Reports.h>
#include <SpreadsheetApp.h>
#include <SpreadsheetOpener.h>
#include <XlsxReportWriter.h>

#include <QFileInfo>
#include <QUrl>
#include <QtTest>

using fixture::Person;
using Kind = platform::FakeMessageService::Kind;

namespace {

// The MIME type the entries declare, so that the lookup for workbooks can find them.
const QByteArray kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Builds a minimal application entry for the workbook type. The Exec line is copied as each row
// gives it, with @BIN@ included, and the type list ends with the separator.
QByteArray entryStarting(const QByteArray& exec) {
    return "[Desktop Entry]\nType=Application\nName=Tables\nExec=" + exec + "\nMimeType=" + kXlsxType + ";\n";
}

} // namespace

// The report goes to the application the desktop's files name, started for real: the programs here only
// write down their arguments.
class TestReportOpening : public QObject {
    Q_OBJECT
private slots:
    // The default locale is set once, before any row runs, so every report in this test is built
    // under the same locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The second and third rows expect an -n that their Exec lines do not contain, so the opener
    // is expected to add it before the file for those programs. %U hands over a URL, while %f and
    // %F hand over a path.
    void theFoundApplicationGetsTheReport_data() {
        QTest::addColumn<QString>("entryFile");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QStringList>("arguments"); // @PATH@ and @URL@ stand for the report

        // The quoted "Tab les" must reach the program as one argument with its space kept.
        QTest::newRow("an application opens the file")
            << "share1/applications/gnumeric.desktop"
            << "gnumeric" << QByteArray("@BIN@/gnumeric --class \"Tab les\" %f")
            << QStringList{"--class", "Tab les", "@PATH@"};
        QTest::newRow("LibreOffice Calc opens it as a new document")
            << "share2/applications/libreoffice-calc.desktop"
            << "libreoffice" << QByteArray("@BIN@/libreoffice --calc %U") << QStringList{"--calc", "-n", "@URL@"};
        QTest::newRow("soffice from an entry of another name")
            << "data/applications/office/sheets.desktop"
            << "soffice" << QByteArray("@BIN@/soffice %F") << QStringList{"-n", "@PATH@"};
    }

    void theFoundApplicationGetsTheReport() {
        QFETCH(QString, entryFile);
        QFETCH(QString, program);
        QFETCH(QByteArray, exec);
        QFETCH(QStringList, arguments);
        // The program and the entry are written before the environment is exported, and the
        // sandbox lives until the row ends.
        fixture::XdgSandbox sandbox;
        QVERIFY(sandbox.writeRecordingProgram(program));
        QVERIFY(sandbox.writeFile(entryFile, entryStarting(exec)));
        sandbox.exportEnvironment();
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person("Иванов Иван")}));
        QTemporaryDir tempRoot;
        const auto opener = platform::createSpreadsheetOpener();
        // The writer gets the opener by reference, so the opener, declared first, outlives it.
        reports::XlsxReportWriter writer(*opener, tempRoot.path());

        reports::writeAllContactsReport(window.context(), writer);

        // The program is started for real and runs apart from the test, so the check polls for up
        // to 60 seconds until something is recorded.
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox.recordedArguments(program).isEmpty(), 60000);
        const QStringList recorded = sandbox.recordedArguments(program);
        QCOMPARE(recorded.size(), arguments.size());
        // The last argument is the report, given either as a file: URL (from %U) or as a plain
        // path. Converting the URL gives one local path to check either way.
        const QString report =
            recorded.last().startsWith(QLatin1String("file:")) ? QUrl(recorded.last()).toLocalFile() : recorded.last();
        QCOMPARE(QFileInfo(report).fileName(), QStringLiteral("Отчёт.xlsx"));
        // section(..., 0, -2) drops the last folder of the report's directory. For
        // tempRoot/x/report, the directory tempRoot/x gives tempRoot, so the report must lie
        // exactly one folder below the temporary root.
        QCOMPARE(QFileInfo(report).dir().absolutePath().section(QLatin1Char('/'), 0, -2), tempRoot.path());
        QVERIFY2(QFileInfo(report).size() > 0, "the report is kept for the application");
        // The expected URL is the encoded form, so a non-ASCII file name must arrive
        // percent-encoded, exactly as QUrl writes it.
        QCOMPARE(recorded, QStringList(arguments)
                               .replaceInStrings(QStringLiteral("@PATH@"), report)
                               .replaceInStrings(QStringLiteral("@URL@"),
                                                 QString::fromLatin1(QUrl::fromLocalFile(report).toEncoded())));
        // A report that opens shows no message at all.
        QVERIFY(window.messages.shown.isEmpty());
    }

    // With no application at all the report command says so, as it always has, and writes nothing.
    void withoutAnApplicationNothingIsWritten() {
        // The only entry declares text/csv, so nothing can handle the workbook type.
        fixture::XdgSandbox sandbox;
        QVERIFY(sandbox.writeFile(QStringLiteral("share1/applications/viewer.desktop"),
                                  "[Desktop Entry]\nType=Application\nExec=/bin/true %f\nMimeType=text/csv;\n"));
        sandbox.exportEnvironment();
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person("Иванов Иван")}));
        QTemporaryDir tempRoot;
        const auto opener = platform::createSpreadsheetOpener();
        reports::XlsxReportWriter writer(*opener, tempRoot.path());
        const auto check = platform::createSpreadsheetAppCheck();

        reports::runReportCommand(window.context(), writer, *check);

        // Exactly one message, of the information kind and with this fixed text.
        QCOMPARE(window.messages.shown.size(), 1);
        QCOMPARE(window.messages.shown[0].kind, Kind::Information);
        QCOMPARE(window.messages.shown[0].text, QStringLiteral("Возможно у Вас не установлен MSExcel!"));
        // The folder is empty of files and subfolders alike: the check fails before anything is
        // written.
        QCOMPARE(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // Should the application go between the check and the report, the report is not left behind.
        reports::writeAllContactsReport(window.context(), writer);
        // Calling the report directly, past the check, still leaves no file or folder behind when
        // no application is found.
        QCOMPARE(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

// QTEST_MAIN gives the test an application object, whose events the QTRY wait processes while it
// polls.
QTEST_MAIN(TestReportOpening)
#include "tst_reportopening.moc"
