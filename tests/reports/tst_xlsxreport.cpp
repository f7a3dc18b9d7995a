#include "FakeLauncher.h"
#include "ReportFixture.h"

#include <Launcher.h>
#include <Reports.h>
#include <XlsxFile.h>
#include <XlsxSpreadsheet.h>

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
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

int number(const QJsonValue& value) {
    return value.isString() ? value.toString().toInt() : value.toInt();
}

QStringList strings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray()) {
        strings.append(item.toString());
    }
    return strings;
}

QStringList cellsOf(const QString& firstColumn, const QString& lastColumn, int firstRow, int lastRow) {
    QStringList names;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (QChar column = firstColumn[0]; column <= lastColumn[0]; column = QChar(column.unicode() + 1)) {
            names.append(column + QString::number(row));
        }
    }
    return names;
}

const QJsonArray kFramed = {"thin", "thin", "thin", "thin"};

struct Run {
    fixture::Window window;
    QTemporaryDir tempRoot;
    platform::FakeLauncher opener;
    std::unique_ptr<reports::XlsxSpreadsheetFactory> excel =
        std::make_unique<reports::XlsxSpreadsheetFactory>(opener, tempRoot.path());

    QString openedPath() const {
        return opener.openedUrls.size() == 1 ? opener.openedUrls[0].toLocalFile() : QString();
    }
    QStringList leftInTempRoot() const {
        return QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

class TestXlsxReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void wholeBookReadsBackAsWritten() {
        Run run;
        QVERIFY(fixture::writeBase(
            run.window.folder.path(),
            {Person("Иванов Иван Иванович", {1980, 3, 5}, {"a@x.ru", "b@x.ru"}, {"0123", "+7 495 000", "0456"},
                    "г. Москва\r\nул. Тверская, д. 1\r\nкв. 5"),
             fixture::Deleted("Удалённый"),
             Person("Петров", {2001, 10, 20}, {}, {}, "Санкт-Петербург\r\nНевский проспект, дом 100, кв. 7")}));
        reports::reportAll(run.window.context(), *run.excel);

        const QString path = run.openedPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Отчёт.xlsx"));
        QCOMPARE(QFileInfo(path).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
        const QJsonObject book = readBack(path);
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the report");
        const QJsonObject cells = book["cells"].toObject();
        const auto value = [&](const char* cell) { return cells[cell].toObject()["value"].toString(); };

        QCOMPARE(strings(book["sheets"]), QStringList{"Отчёт"});
        QCOMPARE(book["maxRow"].toInt(), 8);
        QCOMPARE(value("A1"), QStringLiteral("Отчёт"));
        QCOMPARE(value("A2"), QStringLiteral("по записям в записной книжке на 09.01.2024 года."));
        QCOMPARE((QStringList{value("A4"), value("B4"), value("C4"), value("D4"), value("E4")}),
                 (QStringList{"ФИО", "Дата рож.", "Е-Mail", "Телефон", "Почтовый адрес"}));
        QCOMPARE((QStringList{value("A5"), value("B5"), value("C5"), value("C6"), value("D5"), value("D6"), value("D7"),
                              value("E5")}),
                 (QStringList{"Иванов Иван Иванович", "05.03.1980", "a@x.ru", "b@x.ru", "0123", "+7 495 000", "0456",
                              "г. Москва\nул. Тверская, д. 1\nкв. 5"}));
        QCOMPARE(value("A8"), QStringLiteral("Петров"));
        QCOMPARE(strings(book["merges"]), (QStringList{"A1:E1", "A2:E2", "A5:A7", "B5:B7", "C6:C7", "E5:E7"}));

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
        QCOMPARE(cells["D5"].toObject()["numberFormat"].toString(), QStringLiteral("General"));
        for (const QString& name : cellsOf("A", "E", 4, 8)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        QCOMPARE(cells["A3"].toObject()["border"].toArray(), (QJsonArray{{}, {}, {}, {}}));

        const QJsonObject widths = book["widths"].toObject();
        const int expectedWidths[] = {25, 10, 30, 20, 25};
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(int(widths[QString(QChar('A' + column))].toDouble()), expectedWidths[column]);
        }
        const QJsonObject heights = book["heights"].toObject();
        QCOMPARE(heights["4"].toDouble(), 40.0);
        QVERIFY2(heights["1"].toDouble() > 15.0, "the 14-point title needs a taller row");
        QVERIFY2(heights["8"].toDouble() >= 3 * 13.0, "a two-line address that wraps once more needs three lines");
        const QJsonObject page = book["page"].toObject();
        QVERIFY(page["fitToPage"].toBool());
        QCOMPARE(number(page["fitToWidth"]), 1);
        QCOMPARE(number(page["fitToHeight"]), 100);
        QCOMPARE(number(page["paperSize"]), 9);
        for (const QJsonValue& margin : page["margins"].toArray()) {
            QVERIFY(qAbs(margin.toDouble() - 1.0 / 72) < 1e-3);
        }
    }

    void selectedContactKeepsItsFirstPhoneAsText() {
        Run run;
        QVERIFY(fixture::writeBase(run.window.folder.path(),
                                   {Person("Другой"), Person("Сидоров", {1975, 12, 1}, {}, {"0123", "0456"}, "Дом")}));
        reports::reportSelected(run.window.context(true, 1), *run.excel);
        const QJsonObject book = readBack(run.openedPath());
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the report");
        const QJsonObject cells = book["cells"].toObject();
        QCOMPARE(cells["A2"].toObject()["value"].toString(), QStringLiteral("по выбранной записи."));
        QCOMPARE(cells["A5"].toObject()["value"].toString(), QStringLiteral("Сидоров"));
        QCOMPARE(cells["D5"].toObject()["value"].toString(), QStringLiteral("0123"));
        QCOMPARE(cells["D5"].toObject()["numberFormat"].toString(), QStringLiteral("@"));
        QCOMPARE(cells["E5"].toObject()["numberFormat"].toString(), QStringLiteral("@"));
        QCOMPARE(cells["D6"].toObject()["numberFormat"].toString(), QStringLiteral("General"));
        QCOMPARE(cells["D6"].toObject()["value"].toString(), QStringLiteral("0456"));
        QCOMPARE(strings(book["merges"]), (QStringList{"A1:E1", "A2:E2", "A5:A6", "B5:B6", "C5:C6", "E5:E6"}));
        for (const QString& name : cellsOf("A", "E", 4, 6)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        QCOMPARE(book["maxRow"].toInt(), 6);
        QCOMPARE(number(book["page"].toObject()["fitToHeight"]), 1);
        QCOMPARE(number(book["page"].toObject()["fitToWidth"]), 1);
    }

    // Framed cells get their edges without holding anything, below the last value too, and a merged
    // range's hidden cells keep their own frame.
    void framesReachCellsWithoutValues() {
        QTemporaryDir folder;
        reports::SheetModel sheet(QStringLiteral("Лист"));
        sheet.setValue(3, 1, QStringLiteral("merged"));
        sheet.setValue(2, 2, QStringLiteral("framed"));
        sheet.merge(reports::CellRect{3, 1, 4, 2});
        sheet.frame(reports::CellRect{1, 1, 5, 3});
        const QString path = folder.filePath(QStringLiteral("frames.xlsx"));
        reports::writeXlsxFile(sheet, path, folder.path());
        const QJsonObject book = readBack(path);
        QVERIFY2(!book.isEmpty(), "openpyxl could not read the workbook");
        const QJsonObject cells = book["cells"].toObject();
        QCOMPARE(book["maxRow"].toInt(), 5);
        QCOMPARE(strings(book["merges"]), QStringList{"A3:B4"});
        QCOMPARE(cells["A3"].toObject()["value"].toString(), QStringLiteral("merged"));
        QCOMPARE(cells["B2"].toObject()["value"].toString(), QStringLiteral("framed"));
        for (const QString& name : cellsOf("A", "C", 1, 5)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), kFramed);
        }
        for (const QString& name : cellsOf("D", "E", 1, 5)) {
            QCOMPARE(cells[name].toObject()["border"].toArray(), (QJsonArray{{}, {}, {}, {}}));
        }
    }

    void nothingIsWrittenWhenTheReportQuits_data() {
        QTest::addColumn<bool>("hasContacts");
        QTest::addColumn<bool>("openerWorks");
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
        reports::reportAll(run.window.context(), *run.excel);
        QCOMPARE(run.opener.openedUrls.size(), openerWorks ? 0 : 1);
        QCOMPARE(run.leftInTempRoot(), QStringList());
        QCOMPARE(run.window.messages.shown.size(), hasContacts ? 0 : 1);
    }

    void callsOutsideTheReportVocabularyAreRefused_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(refusedCalls().size()); ++i) {
            QTest::newRow(refusedCalls()[static_cast<std::size_t>(i)].first) << i;
        }
    }

    void callsOutsideTheReportVocabularyAreRefused() {
        QFETCH(int, index);
        platform::FakeLauncher opener;
        QTemporaryDir tempRoot;
        reports::XlsxSpreadsheetFactory excel(opener, tempRoot.path());
        QVERIFY_THROWS_EXCEPTION(reports::SpreadsheetError,
                                 refusedCalls()[static_cast<std::size_t>(index)].second(excel));
        QVERIFY(opener.openedUrls.isEmpty());
    }

private:
    using Call = std::function<void(reports::SpreadsheetFactory&)>;

    // A sheet ready for calls, as the reports reach it.
    static std::pair<std::unique_ptr<reports::Automation>, std::unique_ptr<reports::Automation>>
    sheetNamed(reports::SpreadsheetFactory& factory) {
        auto app = factory.createApplication(QStringLiteral("Excel.Application"));
        app->Function(QStringLiteral("Workbooks"))->Function(QStringLiteral("Add"), {-4167});
        auto sheet = app->get(QStringLiteral("Workbooks"), {1})->get(QStringLiteral("WorkSheets"), {1});
        return {std::move(app), std::move(sheet)};
    }

    static const std::vector<std::pair<const char*, Call>>& refusedCalls() {
        using reports::Bool;
        static const std::vector<std::pair<const char*, Call>> calls = {
            {"another ProgID", [](auto& f) { f.createApplication(QStringLiteral("Word.Application")); }},
            {"workbook before it is added",
             [](auto& f) { f.createApplication(QStringLiteral("Excel.Application"))->get("Workbooks", {1}); }},
            {"a second workbook",
             [](auto& f) {
                 auto [app, sheet] = sheetNamed(f);
                 app->Function("Workbooks")->Function("Add", {-4167});
             }},
            {"unknown member", [](auto& f) { sheetNamed(f).second->Function("Charts"); }},
            {"no such sheet",
             [](auto& f) { sheetNamed(f).first->get("Workbooks", {1})->get("WorkSheets", {"Лист9"}); }},
            {"bad address", [](auto& f) { sheetNamed(f).second->get("Range", {"A0:E4"}); }},
            {"alignment code",
             [](auto& f) { sheetNamed(f).second->get("Range", {"A1"})->set("HorizontalAlignment", 7); }},
            {"number for a Boolean",
             [](auto& f) { sheetNamed(f).second->get("Range", {"A1"})->Function("Font")->set("Bold", 1); }},
            {"sheet name with a slash", [](auto& f) { sheetNamed(f).second->set("Name", QStringLiteral("a/b")); }},
            {"cell value that is no string",
             [](auto& f) {
                 sheetNamed(f).second->put("Cells", {1, 1}, 5);
             }},
            {"merge across a merge",
             [](auto& f) {
                 auto sheet = sheetNamed(f).second;
                 sheet->get("Range", {"A5:A7"})->procedure("Merge");
                 sheet->get("Range", {"A7:B7"})->procedure("Merge");
             }},
            {"calls after quitting",
             [](auto& f) {
                 auto [app, sheet] = sheetNamed(f);
                 app->procedure("Quit");
                 sheet->put("Cells", {1, 1}, QStringLiteral("x"));
             }},
            {"showing after quitting",
             [](auto& f) {
                 auto [app, sheet] = sheetNamed(f);
                 app->procedure("Quit");
                 app->set("Visible", Bool(true));
             }},
        };
        return calls;
    }
};

QTEST_MAIN(TestXlsxReport)
#include "tst_xlsxreport.moc"
