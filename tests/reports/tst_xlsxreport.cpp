/*
 * Checks the xlsx report writer end to end. Fixture contact books are turned into reports through
 * writeAllContactsReport or writeSelectedContactReport. The workbook handed to the fake opener is
 * read back into JSON by an external Python script, and its values, merges, fonts, borders, sizes
 * and page setup are compared with what the report should hold. Each test builds its own Run, so
 * the writer saves into a temporary root the test can inspect afterwards. Other tests drive
 * SheetModel and writeXlsxFile directly, check that reports which quit leave no files, and feed
 * the writer calls it must refuse with ReportWriterError.
 */
#include "FakeSpreadsheetOpener.h"
#include "ReportFixture.h"

#include <Reports.h>
#include <XlsxFile.h>
#include <XlsxReportWriter.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using fixture::Person;

namespace {

// Reads the written workbook back with openpyxl, the way another spreadsheet program would see it.
QJsonObject readBack(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(REPORTS_TEST_DIR "/dump_xlsx.py"), path});
    // Waits up to two minutes. On a timeout or a non-zero exit, the script's stderr is logged and
    // an empty object is returned, which every caller rejects through book.isEmpty().
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    // Output that is not JSON, or whose top level is not an object, also yields an empty object.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Takes a number sent either as a JSON string or as a JSON number, so page fields compare the same
// whichever form the script emits. A non-numeric string gives 0.
int numberOf(const QJsonValue& value) {
    return value.isString() ? value.toString().toInt() : value.toInt();
}

QStringList stringsOf(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray()) {
        strings.append(item.toString());
    }
    return strings;
}

// Lists names row by row over a rectangle, using only the first character of each column bound, so
// it suits single-letter columns. For example, ("A", "C", 1, 2) gives A1 B1 C1 A2 B2 C2.
QStringList cellNamesIn(const QString& firstColumn, const QString& lastColumn, int firstRow, int lastRow) {
    QStringList names;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (QChar column = firstColumn[0]; column <= lastColumn[0]; column = QChar(column.unicode() + 1)) {
            names.append(column + QString::number(row));
        }
    }
    return names;
}

// The border the script reports for a cell framed on all four edges. Unframed cells come back as
// four nulls instead.
const QJsonArray kFramed = {"thin", "thin", "thin", "thin"};

// Members are declared in this order so that tempRoot and opener exist before writer is built from
// them.
struct Run {
    fixture::Window window;
    QTemporaryDir tempRoot;
    platform::FakeSpreadsheetOpener opener;
    reports::XlsxReportWriter writer{opener, tempRoot.path()};

    // Empty unless exactly one path was opened, so a report that opened nothing, or opened twice,
    // fails the later name and read-back checks.
    QString openedPath() const { return opener.openedPaths.size() == 1 ? opener.openedPaths[0] : QString(); }
    // Hidden entries are listed too, so leftover dot-files from a write still count as left
    // behind.
    QStringList leftInTempRoot() const {
        return QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

class TestXlsxReport : public QObject {
    Q_OBJECT
private slots:
    // Set before any test runs; the date text expected below, such as 05.03.1980, is compared
    // under this default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void wholeBookReadsBackAsWritten() {
        Run run;
        QVERIFY(fixture::writeBase(
            run.window.folder.path(),
            {Person("Иванов Иван Иванович", {1980, 3, 5}, {"a@x.ru", "b@x.ru"}, {"0123", "+7 495 000", "0456"},
                    "г. Москва\r\nул. Тверская, д. 1\r\nкв. 5"),
             fixture::deletedPerson("Удалённый"),
             Person("Петров", {2001, 10, 20}, {}, {}, "Санкт-Петербург\r\nНевский проспект, дом 100, кв. 7")}));
        // Expected rows: the header is row 4, and the first contact's three phones make a block of
        // rows 5 to 7. The deleted contact gets no row, and the last contact takes row 8, hence
        // maxRow 8.
        reports::writeAllContactsReport(run.window.context(), run.writer);

        const QString path = run.openedPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Отчёт.xlsx"));
        // The report file may carry no permission bits beyond read and write for its owner.
        QCOMPARE(QFileInfo(path).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        // The folder holding the report must not be readable or searchable by group or others.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
        const QJsonObject book = readBack(path);
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the report");
        const QJsonObject cells = book["cells"].toObject();
        // A missing cell reads back as an empty string, so an absent value fails the comparison
        // instead of crashing.
        const auto value = [&](const char* cell) { return cells[cell].toObject()["value"].toString(); };

        QCOMPARE(stringsOf(book["sheets"]), QStringList{"Отчёт"});
        QCOMPARE(book["maxRow"].toInt(), 8);
        QCOMPARE(value("A1"), QStringLiteral("Отчёт"));
        QCOMPARE(value("A2"), QStringLiteral("по записям в записной книжке на 09.01.2024 года."));
        QCOMPARE((QStringList{value("A4"), value("B4"), value("C4"), value("D4"), value("E4")}),
                 (QStringList{"ФИО", "Дата рож.", "Е-Mail", "Телефон", "Почтовый адрес"}));
        // Multi-valued fields run down the block: the second e-mail goes in C6 and the phones in
        // D5 to D7. The address's CRLF line ends come back as plain LF.
        QCOMPARE((QStringList{value("A5"), value("B5"), value("C5"), value("C6"), value("D5"), value("D6"), value("D7"),
                              value("E5")}),
                 (QStringList{"Иванов Иван Иванович", "05.03.1980", "a@x.ru", "b@x.ru", "0123", "+7 495 000", "0456",
                              "г. Москва\nул. Тверская, д. 1\nкв. 5"}));
        QCOMPARE(value("A8"), QStringLiteral("Петров"));
        // A, B and E span the whole three-row block. C has two e-mails, so only C6:C7 is merged to
        // fill it. D has three phones and needs no merge. The one-row last contact adds no merges.
        QCOMPARE(stringsOf(book["merges"]), (QStringList{"A1:E1", "A2:E2", "A5:A7", "B5:B7", "C6:C7", "E5:E7"}));

        const QJsonObject a1 = cells["A1"].toObject();
        QVERIFY(a1["bold"].toBool());
        QCOMPARE(a1["size"].toDouble(), 14.0);
        QCOMPARE(a1["horizontal"].toString(), QStringLiteral("center"));
        QCOMPARE(a1["vertical"].toString(), QStringLiteral("center"));
        QVERIFY(cells["C3"].toObject()["bold"].toBool());
        QCOMPARE(cells["E4"].toObject()["size"].toDouble(), 12.0);
        const QJsonObject a5 = cells["A5"].toObject();
        QCOMPARE(a5["size"].toDouble(), 10.0);
        QVERIFY(!a5["bold"].toBool());
        QCOMPARE(a5["horizontal"].toString(), QStringLiteral("left"));
        QVERIFY(a5["wrap"].toBool());
        QCOMPARE(cells["D6"].toObject()["size"].toDouble(), 11.0); // only a block's first row is made smaller
        QCOMPARE(cells["D6"].toObject()["horizontal"].toString(), QStringLiteral("center"));
        QVERIFY(cells["E8"].toObject()["wrap"].toBool());
        // Only the selected-contact report marks its first phone cell as text; here D5 stays
        // General.
        QCOMPARE(cells["D5"].toObject()["numberFormat"].toString(), QStringLiteral("General"));
        // Every cell from the header row to the last row is framed, including empty ones such as
        // D8; A3, above the table, is not.
        for (const QString& name : cellNamesIn("A", "E", 4, 8)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        QCOMPARE(cells["A3"].toObject()["border"].toArray(), (QJsonArray{{}, {}, {}, {}}));

        const QJsonObject widths = book["widths"].toObject();
        // Widths for columns A to E are truncated to int before comparing, so fractional widths
        // stored in the file still match.
        const int expectedWidths[] = {25, 10, 30, 20, 25};
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(int(widths[QString(QChar('A' + column))].toDouble()), expectedWidths[column]);
        }
        const QJsonObject heights = book["heights"].toObject();
        QCOMPARE(heights["4"].toDouble(), 40.0);
        QVERIFY2(heights["1"].toDouble() > 15.0, "the 14-point title needs a taller row");
        QVERIFY2(heights["8"].toDouble() >= 3 * 13.0, "a two-line address that wraps once more needs three lines");
        const QJsonObject page = book["page"].toObject();
        // The whole book fits one page wide and at most 100 pages tall, and each margin must lie
        // within 1e-3 of 1/72.
        QVERIFY(page["fitToPage"].toBool());
        QCOMPARE(numberOf(page["fitToWidth"]), 1);
        QCOMPARE(numberOf(page["fitToHeight"]), 100);
        QCOMPARE(numberOf(page["paperSize"]), 9);
        for (const QJsonValue& margin : page["margins"].toArray()) {
            QVERIFY(qAbs(margin.toDouble() - 1.0 / 72) < 1e-3);
        }
    }

    void selectedContactKeepsItsFirstPhoneAsText() {
        Run run;
        QVERIFY(fixture::writeBase(run.window.folder.path(),
                                   {Person("Другой"), Person("Сидоров", {1975, 12, 1}, {}, {"0123", "0456"}, "Дом")}));
        // context(true, 1) selects the second person, whose two phones make a two-row block, rows
        // 5 and 6.
        reports::writeSelectedContactReport(run.window.context(true, 1), run.writer);
        const QJsonObject book = readBack(run.openedPath());
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the report");
        const QJsonObject cells = book["cells"].toObject();
        QCOMPARE(cells["A2"].toObject()["value"].toString(), QStringLiteral("по выбранной записи."));
        QCOMPARE(cells["A5"].toObject()["value"].toString(), QStringLiteral("Сидоров"));
        QCOMPARE(cells["D5"].toObject()["value"].toString(), QStringLiteral("0123"));
        // "@" is the spreadsheet text format, so "0123" stays text instead of becoming a number.
        // The second phone in D6 keeps General.
        QCOMPARE(cells["D5"].toObject()["numberFormat"].toString(), QStringLiteral("@"));
        QCOMPARE(cells["E5"].toObject()["numberFormat"].toString(), QStringLiteral("@"));
        QCOMPARE(cells["D6"].toObject()["numberFormat"].toString(), QStringLiteral("General"));
        QCOMPARE(cells["D6"].toObject()["value"].toString(), QStringLiteral("0456"));
        // With no e-mail, C5:C6 is merged like the other single-value columns. D needs no merge
        // because two phones fill the block.
        QCOMPARE(stringsOf(book["merges"]), (QStringList{"A1:E1", "A2:E2", "A5:A6", "B5:B6", "C5:C6", "E5:E6"}));
        for (const QString& name : cellNamesIn("A", "E", 4, 6)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        QCOMPARE(book["maxRow"].toInt(), 6);
        // One page tall here, against 100 for the whole-book report.
        QCOMPARE(numberOf(book["page"].toObject()["fitToHeight"]), 1);
        QCOMPARE(numberOf(book["page"].toObject()["fitToWidth"]), 1);
    }

    // Framed cells get their edges without holding anything, below the last value too, and a merged
    // range's hidden cells keep their own frame.
    void framesReachCellsWithoutValues() {
        QTemporaryDir folder;
        reports::SheetModel sheet(QStringLiteral("Лист"));
        sheet.setValue(3, 1, QStringLiteral("merged"));
        sheet.setValue(2, 2, QStringLiteral("framed"));
        // CellRect reads as {first row, first column, last row, last column}: {3, 1, 4, 2} comes
        // back as A3:B4, and the frame {1, 1, 5, 3} as A1:C5.
        sheet.merge(reports::CellRect{3, 1, 4, 2});
        sheet.frame(reports::CellRect{1, 1, 5, 3});
        const QString path = folder.filePath(QStringLiteral("frames.xlsx"));
        reports::writeXlsxFile(sheet, path, folder.path());
        const QJsonObject book = readBack(path);
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the workbook");
        const QJsonObject cells = book["cells"].toObject();
        // maxRow 5 comes from the frame, which reaches below the merge ending in row 4 and the
        // last value in row 3.
        QCOMPARE(book["maxRow"].toInt(), 5);
        QCOMPARE(stringsOf(book["merges"]), QStringList{"A3:B4"});
        QCOMPARE(cells["A3"].toObject()["value"].toString(), QStringLiteral("merged"));
        QCOMPARE(cells["B2"].toObject()["value"].toString(), QStringLiteral("framed"));
        // This includes B4, hidden inside the merge, and empty cells such as C5.
        for (const QString& name : cellNamesIn("A", "C", 1, 5)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        for (const QString& name : cellNamesIn("D", "E", 1, 5)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), (QJsonArray{{}, {}, {}, {}}));
        }
    }

    void nothingIsWrittenWhenTheReportQuits_data() {
        QTest::addColumn<bool>("hasContacts");
        QTest::addColumn<bool>("openerWorks");
        // The empty book quits before writing and shows one message. The book with a contact
        // writes the file, but the fake opener fails to open it.
        QTest::newRow("empty book") << false << true;
        QTest::newRow("no application opens the file") << true << false;
    }

    void nothingIsWrittenWhenTheReportQuits() {
        QFETCH(bool, hasContacts);
        QFETCH(bool, openerWorks);
        Run run;
        run.opener.succeed = openerWorks;
        QVERIFY(fixture::writeBase(run.window.folder.path(),
                                   hasContacts ? std::vector<Person>{Person("А")} : std::vector<Person>{}));
        reports::writeAllContactsReport(run.window.context(), run.writer);
        // The fake records every attempt: the empty book never reaches the opener, and the other
        // case tries once.
        QCOMPARE(run.opener.openedPaths.size(), openerWorks ? 0 : 1);
        // Either way the temp root ends empty, so a file that could not be opened does not stay
        // behind.
        QCOMPARE(run.leftInTempRoot(), QStringList());
        QCOMPARE(run.window.messages.shown.size(), hasContacts ? 0 : 1);
    }

    // A second report on the same writer starts afresh, even after one that stopped in its header.
    void eachReportStartsItsOwnWorkbook() {
        Run run;
        QVERIFY(fixture::writeBase(run.window.folder.path(), {Person("Первый"), Person("Второй")}));
        // Leaves an unfinished workbook with a stray cell at row 9, column 9. The reports that
        // follow must carry neither it nor its sheet, hence one sheet and maxRow 5 below.
        run.writer.startWorkbook(QStringLiteral("Брошенный"));
        run.writer.setCellText(9, 9, QStringLiteral("left from a report that failed"));
        reports::writeSelectedContactReport(run.window.context(true, 1), run.writer);
        // context(true, 1) and then context(true, 0) select the second and then the first person,
        // so the opened paths pair with those names in this order.
        reports::writeSelectedContactReport(run.window.context(true, 0), run.writer);
        QCOMPARE(run.opener.openedPaths.size(), 2);
        for (const auto& [path, name] :
             {std::pair{run.opener.openedPaths[0], "Второй"}, {run.opener.openedPaths[1], "Первый"}}) {
            const QJsonObject book = readBack(path);
            QVERIFY2(!book.isEmpty(), "openpyxl could not read the report");
            QCOMPARE(stringsOf(book["sheets"]), QStringList{"Отчёт"});
            QCOMPARE(book["cells"].toObject()["A5"].toObject()["value"].toString(), QString::fromUtf8(name));
            QCOMPARE(book["maxRow"].toInt(), 5);
        }
    }

    // What the types let through but a workbook cannot hold, and calls with no workbook to go to.
    void callsTheWorkbookCannotTakeAreRefused_data() {
        QTest::addColumn<int>("index");
        // One data row per refused call, tagged with its description; the test then runs the call
        // at that index.
        for (int i = 0; i < static_cast<int>(refusedCalls().size()); ++i) {
            QTest::newRow(refusedCalls()[static_cast<std::size_t>(i)].first) << i;
        }
    }

    void callsTheWorkbookCannotTakeAreRefused() {
        QFETCH(int, index);
        platform::FakeSpreadsheetOpener opener;
        QTemporaryDir tempRoot;
        reports::XlsxReportWriter writer(opener, tempRoot.path());
        // Each call must throw ReportWriterError and leave nothing opened and nothing in the temp
        // root.
        QVERIFY_THROWS_EXCEPTION(reports::ReportWriterError,
                                 refusedCalls()[static_cast<std::size_t>(index)].second(writer));
        QVERIFY(opener.openedPaths.isEmpty());
        QCOMPARE(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

private:
    using Call = std::function<void(reports::XlsxReportWriter&)>;

    // A writer with a workbook started, as the reports reach it.
    static reports::XlsxReportWriter& started(reports::XlsxReportWriter& writer) {
        // Every refused call after the first two starts from this state, so only the call under
        // test is at fault.
        writer.startWorkbook(QStringLiteral("Отчёт"));
        return writer;
    }

    static const std::vector<std::pair<const char*, Call>>& refusedCalls() {
        using reports::CellRect;
        // Built once on first use and shared by the data function and the test, so row index and
        // call always agree.
        static const std::vector<std::pair<const char*, Call>> calls = {
            {"a cell before any workbook", [](auto& w) { w.setCellText(1, 1, QStringLiteral("x")); }},
            {"showing before any workbook", [](auto& w) { w.show(); }},
            {"sheet name with a slash", [](auto& w) { w.startWorkbook(QStringLiteral("a/b")); }},
            {"empty sheet name", [](auto& w) { w.startWorkbook(QString()); }},
            {"sheet name of 32 characters", [](auto& w) { w.startWorkbook(QString(32, u'щ')); }},
            {"row zero", [](auto& w) { started(w).setCellText(0, 1, QStringLiteral("x")); }},
            {"column past the last", [](auto& w) { started(w).setNumberFormat(1, 16385, QStringLiteral("@")); }},
            {"range given bottom-up",
             [](auto& w) {
                 // The range's first row, 7, lies below its last row, 5.
                 started(w).merge(CellRect{7, 1, 5, 1});
             }},
            {"range too large to format",
             [](auto& w) {
                 // The range spans rows 1 to 1048576 across five columns; each bound is a valid
                 // row, but the range as a whole is refused.
                 started(w).setBold(CellRect{1, 1, 1048576, 5});
             }},
            {"font size zero",
             [](auto& w) {
                 started(w).setFontSize(CellRect{1, 1, 1, 1}, 0);
             }},
            {"row taller than a row can be", [](auto& w) { started(w).setRowHeight(4, 410); }},
            {"column wider than a column can be", [](auto& w) { started(w).setColumnWidth(1, 256); }},
            {"pages tall past the file's limit",
             [](auto& w) {
                 reports::PageSetup page;
                 // One past 32767.
                 page.pagesTall = 32768;
                 started(w).setPageSetup(page);
             }},
            {"merge across a merge",
             [](auto& w) {
                 started(w).merge(CellRect{5, 1, 7, 1});
                 // The second merge takes in row 7, column 1, which already lies inside the first
                 // merge, A5:A7.
                 w.merge(CellRect{7, 1, 7, 2});
             }},
            {"calls after quitting",
             [](auto& w) {
                 // After quit, calls throw just as they do before any startWorkbook.
                 started(w).quit();
                 w.setCellText(1, 1, QStringLiteral("x"));
             }},
            {"showing after quitting",
             [](auto& w) {
                 started(w).quit();
                 w.show();
             }},
        };
        return calls;
    }
};

QTEST_MAIN(TestXlsxReport)
#include "tst_xlsxreport.moc"
