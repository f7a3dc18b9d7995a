#include "FakeMessageService.h"
#include "ReportFixture.h"

#include <RecordingSpreadsheet.h>
#include <ReportLayout.h>
#include <Reports.h>

#include <QDirIterator>
#include <QtTest>

using fixture::Person;
using reports::RecordingSpreadsheetFactory;

namespace {

const QString kSheet = QStringLiteral("Excel.Workbooks[1].WorkSheets[\"Отчёт\"]");

// Lines written against the sheet as ".Member..." read better in the tables below.
QStringList onSheet(const QStringList& lines) {
    QStringList full;
    for (const QString& line : lines) {
        full.append(line.startsWith('.') ? kSheet + line : line);
    }
    return full;
}

QStringList pageSetupEffects(int pagesTall) {
    return onSheet({".PageSetup().Zoom := false", ".PageSetup().LeftMargin := 1", ".PageSetup().RightMargin := 1",
                    ".PageSetup().TopMargin := 1", ".PageSetup().BottomMargin := 1", ".PageSetup().FitToPagesWide := 1",
                    ".PageSetup().FitToPagesTall := " + QString::number(pagesTall)});
}

// Number of effect lines the header writes: everything after it belongs to the data phase.
constexpr int kHeaderEffects = 23;

QStringList afterHeader(RecordingSpreadsheetFactory& excel) {
    return excel.log().effects().mid(kHeaderEffects);
}

int openFileCount() {
    int count = 0;
    for (QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// The date moves on by a day at every look, so a second look would show.
class SteppingClock : public platform::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 31).addDays(looks_++), QTime(23, 59)); }
    mutable int looks_ = 0;
};

} // namespace

class TestReportCalls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void headerCallsInOrder() {
        RecordingSpreadsheetFactory excel;
        reports::writeReportHeader(excel, QStringLiteral("строка два"));
        const QString columns = QStringLiteral("Excel.Workbooks[1].WorkSheets[\"Отчёт\"].Columns()");
        QStringList expected = {"CreateOleObject(\"Excel.Application\")",
                                "Excel.Workbooks()",
                                "Excel.Workbooks().Add(-4167)",
                                "Excel.Workbooks[1]",
                                "Excel.Workbooks[1].WorkSheets[1]",
                                "Excel.Workbooks[1].WorkSheets[1].Name := \"Отчёт\"",
                                "Excel.Workbooks[1]",
                                kSheet,
                                columns};
        const int widths[] = {25, 10, 30, 20, 25};
        for (int column = 1; column <= 5; ++column) {
            const QString one = columns + ".Columns[" + QString::number(column) + "]";
            expected << one << one + ".ColumnWidth := " + QString::number(widths[column - 1]);
        }
        expected << "Excel.Workbooks[1]" << kSheet;
        expected << onSheet({".Range[\"A1:E1\"]",
                             ".Range[\"A1:E1\"].Merge()",
                             ".Range[\"A2:E2\"]",
                             ".Range[\"A2:E2\"].Merge()",
                             ".Range[\"A1:E4\"]",
                             ".Range[\"A1:E4\"].Font()",
                             ".Range[\"A1:E4\"].Font().Bold := true",
                             ".Range[\"A1:E2\"]",
                             ".Range[\"A1:E2\"].Font()",
                             ".Range[\"A1:E2\"].Font().Size := 14",
                             ".Range[\"A4:E4\"]",
                             ".Range[\"A4:E4\"].Font()",
                             ".Range[\"A4:E4\"].Font().Size := 12",
                             ".Rows[4]",
                             ".Rows[4].RowHeight := 40",
                             ".Range[\"A1:E4\"]",
                             ".Range[\"A1:E4\"].HorizontalAlignment := 3",
                             ".Range[\"A1:E4\"]",
                             ".Range[\"A1:E4\"].VerticalAlignment := 2",
                             ".Cells[1, 1] := \"Отчёт\"",
                             ".Cells[2, 1] := \"строка два\"",
                             ".Cells[4, 1] := \"ФИО\"",
                             ".Cells[4, 2] := \"Дата рож.\"",
                             ".Cells[4, 3] := \"Е-Mail\"",
                             ".Cells[4, 4] := \"Телефон\"",
                             ".Cells[4, 5] := \"Почтовый адрес\""});
        QCOMPARE(excel.log().calls(), expected);
        QCOMPARE(excel.log().effects().size(), kHeaderEffects);
        // The head of the e-mail column begins with the Cyrillic capital Е, not the Latin E.
        QVERIFY(excel.log().calls().contains(kSheet + ".Cells[4, 3] := \"" + QChar(0x0415) + "-Mail\""));
    }

    void pageSetupFetchesItsObjectForEverySetting() {
        RecordingSpreadsheetFactory excel;
        auto report = reports::writeReportHeader(excel, {});
        const int before = static_cast<int>(excel.log().calls().size());
        reports::applyPageSetup(*report.sheet, 100);
        QStringList expected;
        for (const QString& setting : pageSetupEffects(100)) {
            expected << kSheet + ".PageSetup()" << setting;
        }
        QCOMPARE(excel.log().calls().mid(before), expected);
    }

    void block_data() {
        QTest::addColumn<Person>("person");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QStringList>("effects");

        QTest::newRow("no e-mail and no phone") << Person{"Иванов Иван"} << 5 << 5
                                                << QStringList{".Rows[5].Font().Size := 10",
                                                               ".Cells[5, 1] := \"Иванов Иван\"",
                                                               ".Cells[5, 2] := \"05.03.1980\"",
                                                               ".Cells[5, 5] := \"\"",
                                                               ".Range[\"A5:A5\"].HorizontalAlignment := 2",
                                                               ".Range[\"A5:A5\"].WrapText := true",
                                                               ".Range[\"A5:E5\"].VerticalAlignment := 2",
                                                               ".Range[\"B5:E5\"].HorizontalAlignment := 3",
                                                               ".Range[\"E5:E5\"].WrapText := true",
                                                               ".Range[\"A4:E5\"].Borders().LineStyle := 1"};
        QTest::newRow("three e-mails and one phone")
            << Person{"Петров", {1999, 12, 31}, {"a@x.ru", "b@x.ru", "c@x.ru"}, {"123"}, "Тверь"} << 5 << 7
            << QStringList{".Rows[5].Font().Size := 10",
                           ".Cells[5, 1] := \"Петров\"",
                           ".Cells[5, 2] := \"31.12.1999\"",
                           ".Cells[5, 3] := \"a@x.ru\"",
                           ".Cells[6, 3] := \"b@x.ru\"",
                           ".Cells[7, 3] := \"c@x.ru\"",
                           ".Cells[5, 4] := \"123\"",
                           ".Cells[5, 5] := \"Тверь\"",
                           ".Range[\"A5:A7\"].Merge()",
                           ".Range[\"B5:B7\"].Merge()",
                           ".Range[\"E5:E7\"].Merge()",
                           ".Range[\"D5:D7\"].Merge()",
                           ".Range[\"C7:C7\"].Merge()",
                           ".Range[\"A5:A7\"].HorizontalAlignment := 2",
                           ".Range[\"A5:A7\"].WrapText := true",
                           ".Range[\"A5:E7\"].VerticalAlignment := 2",
                           ".Range[\"B5:E7\"].HorizontalAlignment := 3",
                           ".Range[\"E5:E7\"].WrapText := true",
                           ".Range[\"A4:E7\"].Borders().LineStyle := 1"};
        QTest::newRow("only Mail2 goes to the first row")
            << Person{"Сидоров", {1980, 3, 5}, {"", "only@x.ru"}} << 5 << 5
            << QStringList{".Rows[5].Font().Size := 10",
                           ".Cells[5, 1] := \"Сидоров\"",
                           ".Cells[5, 2] := \"05.03.1980\"",
                           ".Cells[5, 3] := \"only@x.ru\"",
                           ".Cells[5, 5] := \"\"",
                           ".Range[\"A5:A5\"].HorizontalAlignment := 2",
                           ".Range[\"A5:A5\"].WrapText := true",
                           ".Range[\"A5:E5\"].VerticalAlignment := 2",
                           ".Range[\"B5:E5\"].HorizontalAlignment := 3",
                           ".Range[\"E5:E5\"].WrapText := true",
                           ".Range[\"A4:E5\"].Borders().LineStyle := 1"};
        QTest::newRow("later block, phones in Tel2 and Tel3, one e-mail")
            << Person{"Орлов", {1950, 1, 1}, {"", "", "o@x.ru"}, {"", "1", "2"}, "Адрес"} << 7 << 8
            << QStringList{".Rows[7].Font().Size := 10",
                           ".Cells[7, 1] := \"Орлов\"",
                           ".Cells[7, 2] := \"01.01.1950\"",
                           ".Cells[7, 3] := \"o@x.ru\"",
                           ".Cells[7, 4] := \"1\"",
                           ".Cells[8, 4] := \"2\"",
                           ".Cells[7, 5] := \"Адрес\"",
                           ".Range[\"A7:A8\"].Merge()",
                           ".Range[\"B7:B8\"].Merge()",
                           ".Range[\"E7:E8\"].Merge()",
                           ".Range[\"D8:D8\"].Merge()",
                           ".Range[\"C7:C8\"].Merge()",
                           ".Range[\"A7:A8\"].HorizontalAlignment := 2",
                           ".Range[\"A7:A8\"].WrapText := true",
                           ".Range[\"A7:E8\"].VerticalAlignment := 2",
                           ".Range[\"B7:E8\"].HorizontalAlignment := 3",
                           ".Range[\"E7:E8\"].WrapText := true",
                           ".Range[\"A4:E8\"].Borders().LineStyle := 1"};
    }

    void block() {
        QFETCH(Person, person);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(QStringList, effects);
        RecordingSpreadsheetFactory excel;
        auto report = reports::writeReportHeader(excel, {});
        QCOMPARE(reports::writeZapisBlock(*report.sheet, fixture::zapis(person), firstRow), lastRow);
        QCOMPARE(afterHeader(excel), onSheet(effects));
    }

    void fullReportOfTwoContacts() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(
            window.folder.path(),
            {Person{"Первый", {1980, 3, 5}, {}, {"111", "222"}, "Улица\r\nДом"}, Person{"Второй", {2001, 10, 20}}}));
        RecordingSpreadsheetFactory excel;
        reports::reportAll(window.context(), excel);
        QStringList expected = onSheet({".Rows[5].Font().Size := 10",
                                        ".Cells[5, 1] := \"Первый\"",
                                        ".Cells[5, 2] := \"05.03.1980\"",
                                        ".Cells[5, 4] := \"111\"",
                                        ".Cells[6, 4] := \"222\"",
                                        ".Cells[5, 5] := \"Улица\r\nДом\"",
                                        ".Range[\"A5:A6\"].Merge()",
                                        ".Range[\"B5:B6\"].Merge()",
                                        ".Range[\"E5:E6\"].Merge()",
                                        ".Range[\"D6:D6\"].Merge()",
                                        ".Range[\"C5:C6\"].Merge()",
                                        ".Range[\"A5:A6\"].HorizontalAlignment := 2",
                                        ".Range[\"A5:A6\"].WrapText := true",
                                        ".Range[\"A5:E6\"].VerticalAlignment := 2",
                                        ".Range[\"B5:E6\"].HorizontalAlignment := 3",
                                        ".Range[\"E5:E6\"].WrapText := true",
                                        ".Range[\"A4:E6\"].Borders().LineStyle := 1",
                                        ".Rows[7].Font().Size := 10",
                                        ".Cells[7, 1] := \"Второй\"",
                                        ".Cells[7, 2] := \"20.10.2001\"",
                                        ".Cells[7, 5] := \"\"",
                                        ".Range[\"A7:A7\"].HorizontalAlignment := 2",
                                        ".Range[\"A7:A7\"].WrapText := true",
                                        ".Range[\"A7:E7\"].VerticalAlignment := 2",
                                        ".Range[\"B7:E7\"].HorizontalAlignment := 3",
                                        ".Range[\"E7:E7\"].WrapText := true",
                                        ".Range[\"A4:E7\"].Borders().LineStyle := 1"});
        expected << pageSetupEffects(100) << "Excel.Visible := true";
        QCOMPARE(afterHeader(excel), expected);
        QVERIFY(excel.log().calls().contains(kSheet +
                                             ".Cells[2, 1] := \"по записям в записной книжке на 09.01.2024 года.\""));
        QVERIFY(window.messages.shown.isEmpty());
        QVERIFY(window.bar->isHidden());
    }

    void singleReportOfThreeMailsAndNoPhone() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(),
                                   {Person{"Не тот"}, Person{"Тот", {1980, 3, 5}, {"a@x", "b@x", "c@x"}, {}, "Дом"}}));
        RecordingSpreadsheetFactory excel;
        int callsAtProgress = -1;
        connect(window.bar, &QProgressBar::valueChanged, this, [&](int value) {
            QCOMPARE(value, 100);
            QVERIFY(!window.bar->isHidden());
            callsAtProgress = static_cast<int>(excel.log().effects().size());
        });
        reports::reportSelected(window.context(true, 1), excel);
        QStringList expected = onSheet(
            {".Rows[5].Font().Size := 10", ".Cells[5, 1] := \"Тот\"", ".Cells[5, 2] := \"05.03.1980\"",
             ".Cells[5, 3] := \"a@x\"", ".Cells[6, 3] := \"b@x\"", ".Cells[7, 3] := \"c@x\"",
             ".Cells[5, 4].NumberFormat := \"@\"", ".Cells[5, 5].NumberFormat := \"@\"", ".Cells[5, 5] := \"Дом\"",
             ".Range[\"A5:A7\"].Merge()", ".Range[\"B5:B7\"].Merge()", ".Range[\"E5:E7\"].Merge()",
             ".Range[\"D5:D7\"].Merge()", ".Range[\"C7:C7\"].Merge()", ".Range[\"A5:A7\"].HorizontalAlignment := 2",
             ".Range[\"A5:A7\"].WrapText := true", ".Range[\"A5:E7\"].VerticalAlignment := 2",
             ".Range[\"B5:E7\"].HorizontalAlignment := 3", ".Range[\"E5:E7\"].WrapText := true"});
        expected << pageSetupEffects(1) << kSheet + ".Range[\"A4:E7\"].Borders().LineStyle := 1"
                 << "Excel.Visible := true";
        QCOMPARE(afterHeader(excel), expected);
        QCOMPARE(callsAtProgress, kHeaderEffects + 9); // right after the address, before the merges
        QVERIFY(excel.log().calls().contains(kSheet + ".Cells[2, 1] := \"по выбранной записи.\""));
        QVERIFY(window.bar->isHidden());
    }

    void singleReportTextFormatsOnlyTheFirstPhone() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"Тот", {1980, 3, 5}, {}, {"0123", "0456"}}}));
        RecordingSpreadsheetFactory excel;
        reports::reportSelected(window.context(true, 0), excel);
        const QStringList effects = afterHeader(excel);
        const QStringList phoneLines = onSheet({".Cells[5, 4].NumberFormat := \"@\"", ".Cells[5, 4] := \"0123\"",
                                                ".Cells[6, 4] := \"0456\"", ".Cells[5, 5].NumberFormat := \"@\""});
        QCOMPARE(effects.mid(3, 4), phoneLines);
        QCOMPARE(effects.filter(QStringLiteral("NumberFormat")).size(), 2);
    }

    void progressSteps_data() {
        QTest::addColumn<std::vector<Person>>("people");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("blocks");
        QTest::newRow("four records, one deleted") << std::vector<Person>{{"А"}, fixture::Deleted("Б"), {"В"}, {"Г"}}
                                                   << QByteArray() << QList<int>{25, 50, 75, 100} << 3;
        QTest::newRow("deleted byte 2 is a live contact")
            << std::vector<Person>{{"А"}, fixture::Deleted("Б", 2)} << QByteArray() << QList<int>{50, 100} << 2;
        QTest::newRow("bytes after the last whole record are never read")
            << std::vector<Person>{{"А"}, {"Б"}, {"В"}} << QByteArray(727, '\x01') << QList<int>{33, 66, 100} << 3;
    }

    void progressSteps() {
        QFETCH(std::vector<Person>, people);
        QFETCH(QByteArray, tail);
        QFETCH(QList<int>, steps);
        QFETCH(int, blocks);
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), people, tail));
        QList<int> seen;
        connect(window.bar, &QProgressBar::valueChanged, this, [&](int value) {
            QVERIFY(!window.bar->isHidden());
            seen.append(value);
        });
        RecordingSpreadsheetFactory excel;
        reports::reportAll(window.context(), excel);
        QCOMPARE(seen, steps);
        QCOMPARE(excel.log().effects().filter(QStringLiteral(".Font().Size := 10")).size(), blocks);
        QCOMPARE(excel.log().effects().last(), QStringLiteral("Excel.Visible := true"));
        QVERIFY(window.bar->isHidden());
    }

    void emptyBook_data() {
        QTest::addColumn<std::vector<Person>>("people");
        QTest::newRow("no records") << std::vector<Person>{};
        QTest::newRow("only deleted records") << std::vector<Person>{fixture::Deleted("А"), fixture::Deleted("Б")};
    }

    void emptyBook() {
        QFETCH(std::vector<Person>, people);
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), people));
        RecordingSpreadsheetFactory excel;
        reports::reportAll(window.context(), excel);
        QCOMPARE(afterHeader(excel), pageSetupEffects(100) << "Excel.DisplayAlerts := false"
                                                           << "Excel.Quit()");
        QCOMPARE(window.messages.shown.size(), 1);
        QCOMPARE(window.messages.shown[0].kind, platform::FakeMessageService::Kind::Information);
        QCOMPARE(window.messages.shown[0].text, QStringLiteral("База данных пуста!"));
        QVERIFY(window.bar->isHidden());
    }

    void reportDateIsTakenOnceAtTheStart() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}));
        SteppingClock clock;
        auto context = window.context();
        context.clock = &clock;
        RecordingSpreadsheetFactory excel;
        reports::reportAll(context, excel);
        QCOMPARE(clock.looks_, 1);
        QVERIFY(excel.log().calls().contains(kSheet +
                                             ".Cells[2, 1] := \"по записям в записной книжке на 31.03.2024 года.\""));
    }

    void singleReportFindsTheRecordByItsNumberWhateverItsDeletedByte() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"Ноль"}, Person{"Один"}, fixture::Deleted("Два")}));
        for (const auto& [slot, name] : std::vector<std::pair<int, QString>>{{1, "Один"}, {2, "Два"}, {0, "Ноль"}}) {
            RecordingSpreadsheetFactory excel;
            reports::reportSelected(window.context(true, slot), excel);
            QCOMPARE(afterHeader(excel).at(1), kSheet + ".Cells[5, 1] := \"" + name + "\"");
            QCOMPARE(afterHeader(excel).last(), QStringLiteral("Excel.Visible := true"));
        }
    }

    // Header phase: the error goes to the caller, nothing is told to quit. Data phase: silent quit.
    void failures_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<bool>("baseMissing");
        QTest::addColumn<bool>("escapes");
        QTest::addColumn<bool>("quits");
        QTest::newRow("all: application cannot be created") << false << "CreateOleObject" << false << true << false;
        QTest::newRow("all: workbook refused") << false << ".Add(-4167)" << false << true << false;
        QTest::newRow("all: last head refused") << false << ".Cells[4, 5]" << false << true << false;
        QTest::newRow("all: contact file missing") << false << QString() << true << false << true;
        QTest::newRow("all: second block refused") << false << ".Cells[6, 1]" << false << false << true;
        QTest::newRow("all: page setup refused") << false << ".FitToPagesTall" << false << false << true;
        QTest::newRow("all: showing refused") << false << "Excel.Visible" << false << false << true;
        QTest::newRow("one: header refused") << true << ".Cells[2, 1]" << false << true << false;
        QTest::newRow("one: contact file missing") << true << QString() << true << false << true;
        QTest::newRow("one: block refused") << true << ".Cells[5, 5].NumberFormat" << false << false << true;
        QTest::newRow("one: frame refused") << true << ".Borders().LineStyle" << false << false << true;
    }

    void failures() {
        QFETCH(bool, selected);
        QFETCH(QString, failingCall);
        QFETCH(bool, baseMissing);
        QFETCH(bool, escapes);
        QFETCH(bool, quits);
        fixture::Window window;
        if (!baseMissing) {
            QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}, Person{"Б", {1980, 3, 5}, {"m@x"}}}));
        }
        RecordingSpreadsheetFactory excel;
        if (!failingCall.isEmpty()) {
            excel.log().failWhen = [failingCall](const QString& line) { return line.contains(failingCall); };
        }
        const int openFiles = openFileCount();
        bool escaped = false;
        try {
            if (selected) {
                reports::reportSelected(window.context(true, 1), excel);
            } else {
                reports::reportAll(window.context(), excel);
            }
        } catch (const reports::SpreadsheetError&) {
            escaped = true;
        }
        QCOMPARE(escaped, escapes);
        QCOMPARE(openFileCount(), openFiles);
        const QStringList effects = excel.log().effects();
        const QStringList ending = {"Excel.DisplayAlerts := false", "Excel.Quit()"};
        QCOMPARE(effects.mid(effects.size() - 2) == ending, quits);
        QVERIFY(!effects.contains(QStringLiteral("Excel.Visible := true")) || failingCall == "Excel.Visible");
        QVERIFY(window.messages.shown.isEmpty());
        QVERIFY(window.bar->isHidden());
    }

    void quitRefusedToo_errorGoesOnAndBarStays() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}));
        RecordingSpreadsheetFactory excel;
        excel.log().failWhen = [](const QString& line) {
            return line.contains(".Cells[5, 1]") || line.contains("DisplayAlerts");
        };
        const int openFiles = openFileCount();
        QVERIFY_THROWS_EXCEPTION(reports::SpreadsheetError, reports::reportAll(window.context(), excel));
        QVERIFY(!window.bar->isHidden());
        QCOMPARE(openFileCount(), openFiles);
    }

    void unreadableContactFileEndsSilently() {
        fixture::Window window;
        // A folder under the contact file's name cannot be opened as a file, even by the superuser.
        QVERIFY(QDir(window.folder.path()).mkdir(QStringLiteral("Base.dat")));
        RecordingSpreadsheetFactory excel;
        reports::reportAll(window.context(), excel);
        QCOMPARE(afterHeader(excel), (QStringList{"Excel.DisplayAlerts := false", "Excel.Quit()"}));
        QVERIFY(window.messages.shown.isEmpty());
    }

    void singleReportBeyondTheEndEndsSilently() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}, QByteArray(500, '\0')));
        for (const int slot : {1, -1}) {
            RecordingSpreadsheetFactory excel;
            reports::reportSelected(window.context(true, slot), excel);
            QCOMPARE(afterHeader(excel), (QStringList{"Excel.DisplayAlerts := false", "Excel.Quit()"}));
            QVERIFY(window.bar->isHidden());
        }
    }

    void shortDates_data() {
        QTest::addColumn<double>("dateNumber");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << 29285.0 << "05.03.1980";
        QTest::newRow("time of day ignored") << 36526.75 << "01.01.2000";
        QTest::newRow("before 1900") << -1.0 << "29.12.1899";
        QTest::newRow("not a date") << std::numeric_limits<double>::quiet_NaN() << "";
    }

    void shortDates() {
        QFETCH(double, dateNumber);
        QFETCH(QString, text);
        QCOMPARE(reports::shortDateOfNumber(dateNumber), text);
    }
};

QTEST_MAIN(TestReportCalls)
#include "tst_reportcalls.moc"
