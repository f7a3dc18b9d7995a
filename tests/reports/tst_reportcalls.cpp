/*
 * Checks the report builders through a RecordingReportWriter, which records each writer call as
 * one line of text, so expected output is a list of strings. The tests cover the fixed header, the
 * page setup, single contact blocks, the whole-book and selected-contact reports read from a
 * Base.dat written by the fixture, progress-bar steps, empty and unreadable books, and date
 * formatting. Failure rows set failWhen so that one chosen call fails. An error in the header
 * phase reaches the caller as ReportWriterError; a failure after the header ends with a single
 * quit() and no exception. Report tests build a fixture::Window, whose temporary folder, fake
 * message service, fixed clock and hidden bar make up the ReportContext.
 */
#include "FakeMessageService.h"
#include "RecordingReportWriter.h"
#include "ReportFixture.h"

#include <ReportLayout.h>
#include <Reports.h>

#include <QDirIterator>
#include <QtTest>

using fixture::Person;
using reports::RecordingReportWriter;

namespace {

// The exact line recorded for applyPageSetup: one page wide, pagesTall pages tall, with all four
// margins at 1.
QString pageSetupCall(int pagesTall) {
    return "setPageSetup(fit to 1 x " + QString::number(pagesTall) + " pages, margins 1 1 1 1)";
}

// Number of calls the header makes: everything after it belongs to the data phase.
constexpr int kHeaderCalls = 21;

// Valid only when the header ran to completion with exactly kHeaderCalls calls, which
// headerCallsInOrder pins down.
QStringList afterHeader(const RecordingReportWriter& writer) {
    return writer.calls.mid(kHeaderCalls);
}

// Counts the entries in /proc/self/fd. Tests take this count before and after a report, and an
// equal count shows that the run left no extra file open.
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
    // Every call moves one day on from 31 March 2024, so the first look gives 31.03.2024 and a
    // second look would give 01.04.2024.
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 31).addDays(looks_++), QTime(23, 59)); }
    // Mutable because now() is const; it counts the looks.
    mutable int looks_ = 0;
};

} // namespace

class TestReportCalls : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale, so any locale-dependent text the reports produce does not depend
    // on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void headerCallsInOrder() {
        RecordingReportWriter writer;
        reports::writeReportHeader(writer, QStringLiteral("строка два"));
        const QStringList expected = {"startWorkbook(\"Отчёт\")",
                                      "setColumnWidth(A, 25)",
                                      "setColumnWidth(B, 10)",
                                      "setColumnWidth(C, 30)",
                                      "setColumnWidth(D, 20)",
                                      "setColumnWidth(E, 25)",
                                      "merge(A1:E1)",
                                      "merge(A2:E2)",
                                      "setBold(A1:E4)",
                                      "setFontSize(A1:E2, 14)",
                                      "setFontSize(A4:E4, 12)",
                                      "setRowHeight(4, 40)",
                                      "setHorizontalAlignment(A1:E4, centre)",
                                      "setVerticalAlignment(A1:E4, centre)",
                                      "setCellText(A1, \"Отчёт\")",
                                      "setCellText(A2, \"строка два\")",
                                      "setCellText(A4, \"ФИО\")",
                                      "setCellText(B4, \"Дата рож.\")",
                                      "setCellText(C4, \"Е-Mail\")",
                                      "setCellText(D4, \"Телефон\")",
                                      "setCellText(E4, \"Почтовый адрес\")"};
        QCOMPARE(writer.calls, expected);
        // Pins the count that afterHeader relies on to cut the header away.
        QCOMPARE(writer.calls.size(), kHeaderCalls);
        // The head of the e-mail column begins with the Cyrillic capital Е, not the Latin E.
        QVERIFY(writer.calls.contains(QStringLiteral("setCellText(C4, \"") + QChar(0x0415) + "-Mail\")"));
    }

    // Zoom off, so that the page counts scale the print; margins of one point.
    void pageSetupFitsOnePageWide_data() {
        QTest::addColumn<int>("pagesTall");
        QTest::newRow("whole book") << 100;
        QTest::newRow("selected contact") << 1;
    }

    void pageSetupFitsOnePageWide() {
        QFETCH(int, pagesTall);
        RecordingReportWriter writer;
        reports::applyPageSetup(writer, pagesTall);
        QCOMPARE(writer.calls, QStringList{pageSetupCall(pagesTall)});
        reports::PageSetup expected;
        expected.fitToPages = true;
        expected.leftMargin = expected.rightMargin = expected.topMargin = expected.bottomMargin = 1;
        expected.pagesWide = 1;
        expected.pagesTall = pagesTall;
        // Ties the helper's text to the PageSetup fields: pageText of the expected struct must
        // give the same line.
        QCOMPARE(writer.calls.first(), "setPageSetup(" + RecordingReportWriter::pageText(expected) + ")");
    }

    // A block starts at firstRow and its height is the larger of the filled e-mail and phone
    // counts, at least 1. Filled values are packed from the top, and empty ones are skipped. Three
    // mails and one phone from row 5 give rows 5..7. A, B and E merge over the whole block. In D
    // and C, the last written cell merges down to the block's last row: D5:D7 for the single
    // phone, C7:C7 for the full mail column. A one-row block makes no merges.
    void block_data() {
        QTest::addColumn<Person>("person");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QStringList>("calls");

        // Empty e-mail and phone cells are never written, but the address cell E is written even
        // when empty.
        QTest::newRow("no e-mail and no phone") << Person{"Иванов Иван"} << 5 << 5
                                                << QStringList{"setRowFontSize(5, 10)",
                                                               "setCellText(A5, \"Иванов Иван\")",
                                                               "setCellText(B5, \"05.03.1980\")",
                                                               "setCellText(E5, \"\")",
                                                               "setHorizontalAlignment(A5:A5, left)",
                                                               "setWrapText(A5:A5)",
                                                               "setVerticalAlignment(A5:E5, centre)",
                                                               "setHorizontalAlignment(B5:E5, centre)",
                                                               "setWrapText(E5:E5)",
                                                               "drawBorders(A4:E5)"};
        QTest::newRow("three e-mails and one phone")
            << Person{"Петров", {1999, 12, 31}, {"a@x.ru", "b@x.ru", "c@x.ru"}, {"123"}, "Тверь"} << 5 << 7
            << QStringList{"setRowFontSize(5, 10)",
                           "setCellText(A5, \"Петров\")",
                           "setCellText(B5, \"31.12.1999\")",
                           "setCellText(C5, \"a@x.ru\")",
                           "setCellText(C6, \"b@x.ru\")",
                           "setCellText(C7, \"c@x.ru\")",
                           "setCellText(D5, \"123\")",
                           "setCellText(E5, \"Тверь\")",
                           "merge(A5:A7)",
                           "merge(B5:B7)",
                           "merge(E5:E7)",
                           "merge(D5:D7)",
                           "merge(C7:C7)",
                           "setHorizontalAlignment(A5:A7, left)",
                           "setWrapText(A5:A7)",
                           "setVerticalAlignment(A5:E7, centre)",
                           "setHorizontalAlignment(B5:E7, centre)",
                           "setWrapText(E5:E7)",
                           "drawBorders(A4:E7)"};
        QTest::newRow("only Mail2 goes to the first row")
            << Person{"Сидоров", {1980, 3, 5}, {"", "only@x.ru"}} << 5 << 5
            << QStringList{"setRowFontSize(5, 10)",
                           "setCellText(A5, \"Сидоров\")",
                           "setCellText(B5, \"05.03.1980\")",
                           "setCellText(C5, \"only@x.ru\")",
                           "setCellText(E5, \"\")",
                           "setHorizontalAlignment(A5:A5, left)",
                           "setWrapText(A5:A5)",
                           "setVerticalAlignment(A5:E5, centre)",
                           "setHorizontalAlignment(B5:E5, centre)",
                           "setWrapText(E5:E5)",
                           "drawBorders(A4:E5)"};
        // Starting at row 7: Tel2 and Tel3 land in D7 and D8, and the single mail in C7 merges
        // down to C8.
        QTest::newRow("later block, phones in Tel2 and Tel3, one e-mail")
            << Person{"Орлов", {1950, 1, 1}, {"", "", "o@x.ru"}, {"", "1", "2"}, "Адрес"} << 7 << 8
            << QStringList{"setRowFontSize(7, 10)",
                           "setCellText(A7, \"Орлов\")",
                           "setCellText(B7, \"01.01.1950\")",
                           "setCellText(C7, \"o@x.ru\")",
                           "setCellText(D7, \"1\")",
                           "setCellText(D8, \"2\")",
                           "setCellText(E7, \"Адрес\")",
                           "merge(A7:A8)",
                           "merge(B7:B8)",
                           "merge(E7:E8)",
                           "merge(D8:D8)",
                           "merge(C7:C8)",
                           "setHorizontalAlignment(A7:A8, left)",
                           "setWrapText(A7:A8)",
                           "setVerticalAlignment(A7:E8, centre)",
                           "setHorizontalAlignment(B7:E8, centre)",
                           "setWrapText(E7:E8)",
                           "drawBorders(A4:E8)"};
    }

    // The header is written first, so cutting kHeaderCalls lines lands on the block's first call.
    // writeContactBlock returns the last row it used.
    void block() {
        QFETCH(Person, person);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(QStringList, calls);
        RecordingReportWriter writer;
        reports::writeReportHeader(writer, {});
        // drawBorders in every block starts at A4, so each frame covers the column heads and
        // everything written so far.
        QCOMPARE(reports::writeContactBlock(writer, fixture::recordOf(person), firstRow), lastRow);
        QCOMPARE(afterHeader(writer), calls);
    }

    // The second block starts at row 7, the row after the first block's last row 6. The address's
    // CR LF is passed through unchanged.
    void fullReportOfTwoContacts() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(
            window.folder.path(),
            {Person{"Первый", {1980, 3, 5}, {}, {"111", "222"}, "Улица\r\nДом"}, Person{"Второй", {2001, 10, 20}}}));
        RecordingReportWriter writer;
        reports::writeAllContactsReport(window.context(), writer);
        QStringList expected = {"setRowFontSize(5, 10)",
                                "setCellText(A5, \"Первый\")",
                                "setCellText(B5, \"05.03.1980\")",
                                "setCellText(D5, \"111\")",
                                "setCellText(D6, \"222\")",
                                "setCellText(E5, \"Улица\r\nДом\")",
                                "merge(A5:A6)",
                                "merge(B5:B6)",
                                "merge(E5:E6)",
                                "merge(D6:D6)",
                                "merge(C5:C6)",
                                "setHorizontalAlignment(A5:A6, left)",
                                "setWrapText(A5:A6)",
                                "setVerticalAlignment(A5:E6, centre)",
                                "setHorizontalAlignment(B5:E6, centre)",
                                "setWrapText(E5:E6)",
                                "drawBorders(A4:E6)",
                                "setRowFontSize(7, 10)",
                                "setCellText(A7, \"Второй\")",
                                "setCellText(B7, \"20.10.2001\")",
                                "setCellText(E7, \"\")",
                                "setHorizontalAlignment(A7:A7, left)",
                                "setWrapText(A7:A7)",
                                "setVerticalAlignment(A7:E7, centre)",
                                "setHorizontalAlignment(B7:E7, centre)",
                                "setWrapText(E7:E7)",
                                "drawBorders(A4:E7)"};
        // The whole-book report sets 100 pages tall only after the last block, then calls show().
        expected << pageSetupCall(100) << "show()";
        QCOMPARE(afterHeader(writer), expected);
        // The date in A2 comes from the fixture clock (9 Jan 2024, 23:59:30), shown as 09.01.2024.
        QVERIFY(writer.calls.contains("setCellText(A2, \"по записям в записной книжке на 09.01.2024 года.\")"));
        QVERIFY(window.messages.shown.isEmpty());
        // The bar is hidden again once the report has finished.
        QVERIFY(window.bar->isHidden());
    }

    // Unlike the whole-book report, the selected-contact report sets text format on D5 and E5,
    // sets up the page before the frame, and draws the frame once, after the page setup. Here D5
    // is formatted although no phone is written.
    void singleReportOfThreeMailsAndNoPhone() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(),
                                   {Person{"Не тот"}, Person{"Тот", {1980, 3, 5}, {"a@x", "b@x", "c@x"}, {}, "Дом"}}));
        RecordingReportWriter writer;
        int callsAtProgress = -1;
        // With a single record, the bar moves once, to 100. The lambda notes how many calls had
        // been made by then and checks that the bar was visible.
        connect(window.bar, &QProgressBar::valueChanged, this, [&](int value) {
            QCOMPARE(value, 100);
            QVERIFY(!window.bar->isHidden());
            callsAtProgress = static_cast<int>(writer.calls.size());
        });
        reports::writeSelectedContactReport(window.context(true, 1), writer);
        QStringList expected = {"setRowFontSize(5, 10)",
                                "setCellText(A5, \"Тот\")",
                                "setCellText(B5, \"05.03.1980\")",
                                "setCellText(C5, \"a@x\")",
                                "setCellText(C6, \"b@x\")",
                                "setCellText(C7, \"c@x\")",
                                "setNumberFormat(D5, \"@\")",
                                "setNumberFormat(E5, \"@\")",
                                "setCellText(E5, \"Дом\")",
                                "merge(A5:A7)",
                                "merge(B5:B7)",
                                "merge(E5:E7)",
                                "merge(D5:D7)",
                                "merge(C7:C7)",
                                "setHorizontalAlignment(A5:A7, left)",
                                "setWrapText(A5:A7)",
                                "setVerticalAlignment(A5:E7, centre)",
                                "setHorizontalAlignment(B5:E7, centre)",
                                "setWrapText(E5:E7)"};
        expected << pageSetupCall(1) << "drawBorders(A4:E7)"
                 << "show()";
        QCOMPARE(afterHeader(writer), expected);
        QCOMPARE(callsAtProgress, kHeaderCalls + 9); // right after the address, before the merges
        QVERIFY(writer.calls.contains("setCellText(A2, \"по выбранной записи.\")"));
        QVERIFY(window.bar->isHidden());
    }

    // Text format goes on D5 only, before its phone; D6 gets none, and E5's format follows the
    // phones.
    void singleReportTextFormatsOnlyTheFirstPhone() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"Тот", {1980, 3, 5}, {}, {"0123", "0456"}}}));
        RecordingReportWriter writer;
        reports::writeSelectedContactReport(window.context(true, 0), writer);
        const QStringList calls = afterHeader(writer);
        const QStringList phoneLines = {"setNumberFormat(D5, \"@\")", "setCellText(D5, \"0123\")",
                                        "setCellText(D6, \"0456\")", "setNumberFormat(E5, \"@\")"};
        // Skips setRowFontSize and the name and birth-date cells to reach the phone part.
        QCOMPARE(calls.mid(3, 4), phoneLines);
        QCOMPARE(calls.filter(QStringLiteral("setNumberFormat")).size(), 2);
    }

    // Progress counts every record read, deleted ones included. Four records give 25, 50, 75 and
    // 100 but only three blocks. Only a Deleted byte of 1 drops a record; 2 is live. Three records
    // followed by a 727-byte tail give 100/3 = 33, 200/3 = 66, then 100, because the tail makes no
    // whole record.
    void progressSteps_data() {
        QTest::addColumn<std::vector<Person>>("people");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("blocks");
        QTest::newRow("four records, one deleted")
            << std::vector<Person>{{"А"}, fixture::deletedPerson("Б"), {"В"}, {"Г"}} << QByteArray()
            << QList<int>{25, 50, 75, 100} << 3;
        QTest::newRow("deleted byte 2 is a live contact")
            << std::vector<Person>{{"А"}, fixture::deletedPerson("Б", 2)} << QByteArray() << QList<int>{50, 100} << 2;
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
            // Every step must come while the bar is shown.
            QVERIFY(!window.bar->isHidden());
            seen.append(value);
        });
        RecordingReportWriter writer;
        reports::writeAllContactsReport(window.context(), writer);
        QCOMPARE(seen, steps);
        // Counts blocks by their setRowFontSize(row, 10) line, one per block.
        QCOMPARE(writer.calls.filter(QRegularExpression(R"(^setRowFontSize\(\d+, 10\)$)")).size(), blocks);
        QCOMPARE(writer.calls.last(), QStringLiteral("show()"));
        QVERIFY(window.bar->isHidden());
    }

    // Books larger than what is read at one go: every record still moves the bar and gets its block, in
    // file order, across the borders of the pieces read.
    void largeBookProgressesRecordByRecord_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("deletedEvery");
        QTest::newRow("one piece less one") << 511 << 0;
        QTest::newRow("exactly one piece") << 512 << 0;
        QTest::newRow("one past a piece") << 513 << 0;
        QTest::newRow("three pieces with deleted records") << 1100 << 7;
        QTest::newRow("deleted records across the borders") << 1537 << 2;
    }

    void largeBookProgressesRecordByRecord() {
        QFETCH(int, records);
        QFETCH(int, deletedEvery);
        std::vector<Person> people;
        QStringList liveNames;
        for (int i = 0; i < records; ++i) {
            const QString name = QStringLiteral("Запись %1").arg(i);
            // Index 0 is always deleted when deletedEvery is set, so the first live record is not
            // the first slot.
            if (deletedEvery > 0 && i % deletedEvery == 0) {
                people.push_back(fixture::deletedPerson(name));
            } else {
                people.push_back(Person{name});
                liveNames.append(name);
            }
        }
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), people));
        QList<int> expectedSteps;
        int shown = window.bar->value();
        for (int read = 1; read <= records; ++read) {
            const int percent = read * 100 / records;
            if (percent != shown) {
                expectedSteps.append(percent);
                shown = percent;
            }
        }
        QList<int> seen;
        connect(window.bar, &QProgressBar::valueChanged, this, [&](int value) { seen.append(value); });
        RecordingReportWriter writer;
        reports::writeAllContactsReport(window.context(), writer);
        QCOMPARE(seen, expectedSteps);
        const QStringList names = writer.calls.filter(QRegularExpression(R"(^setCellText\(A\d+, )"));
        QCOMPARE(names.size(), liveNames.size() + 3); // the title, the second line and the column head
        for (qsizetype i = 0; i < liveNames.size(); ++i) {
            // Every block here is one row, so the names sit on consecutive rows from
            // kFirstBlockRow, with no gaps for deleted records.
            QCOMPARE(names[i + 3],
                     "setCellText(A" + QString::number(reports::kFirstBlockRow + i) + ", \"" + liveNames[i] + "\")");
        }
        QCOMPARE(writer.calls.last(), QStringLiteral("show()"));
    }

    // A book with no records, or only deleted ones, still gets its page setup, then quit() in
    // place of show(), and one information box.
    void emptyBook_data() {
        QTest::addColumn<std::vector<Person>>("people");
        QTest::newRow("no records") << std::vector<Person>{};
        QTest::newRow("only deleted records")
            << std::vector<Person>{fixture::deletedPerson("А"), fixture::deletedPerson("Б")};
    }

    void emptyBook() {
        QFETCH(std::vector<Person>, people);
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), people));
        RecordingReportWriter writer;
        reports::writeAllContactsReport(window.context(), writer);
        QCOMPARE(afterHeader(writer), (QStringList{pageSetupCall(100), "quit()"}));
        QCOMPARE(window.messages.shown.size(), 1);
        QCOMPARE(window.messages.shown[0].kind, platform::FakeMessageService::Kind::Information);
        QCOMPARE(window.messages.shown[0].text, QStringLiteral("База данных пуста!"));
        QVERIFY(window.bar->isHidden());
    }

    // The clock is read once at the start. The A2 text shows the first look's date, 31.03.2024.
    void reportDateIsTakenOnceAtTheStart() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}));
        SteppingClock clock;
        auto context = window.context();
        context.clock = &clock;
        RecordingReportWriter writer;
        reports::writeAllContactsReport(context, writer);
        QCOMPARE(clock.looks_, 1);
        QVERIFY(writer.calls.contains("setCellText(A2, \"по записям в записной книжке на 31.03.2024 года.\")"));
    }

    // recordOf writes Два with Nomer 0 because its Deleted byte is 1, yet slot 2 still brings it.
    // The record is therefore taken by its position in the file, whatever its Deleted byte.
    void singleReportFindsTheRecordByItsNumberWhateverItsDeletedByte() {
        fixture::Window window;
        QVERIFY(
            fixture::writeBase(window.folder.path(), {Person{"Ноль"}, Person{"Один"}, fixture::deletedPerson("Два")}));
        for (const auto& [slot, name] : std::vector<std::pair<int, QString>>{{1, "Один"}, {2, "Два"}, {0, "Ноль"}}) {
            RecordingReportWriter writer;
            reports::writeSelectedContactReport(window.context(true, slot), writer);
            QCOMPARE(afterHeader(writer).at(1), "setCellText(A5, \"" + name + "\")");
            QCOMPARE(afterHeader(writer).last(), QStringLiteral("show()"));
        }
    }

    // Header phase: the error goes to the caller, nothing is told to quit. Data phase: silent quit.
    void failures_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<bool>("baseMissing");
        // escapes: a ReportWriterError reaches the test. quits: the last call is quit(), made
        // exactly once.
        QTest::addColumn<bool>("escapes");
        QTest::addColumn<bool>("quits");
        QTest::newRow("all: workbook cannot be started") << false << "startWorkbook(" << false << true << false;
        QTest::newRow("all: column width refused") << false << "setColumnWidth(C," << false << true << false;
        QTest::newRow("all: last head refused") << false << "setCellText(E4," << false << true << false;
        QTest::newRow("all: contact file missing") << false << QString() << true << false << true;
        // Б's block starts at row 6, after А's one-row block at row 5, so this fails in the data
        // phase.
        QTest::newRow("all: second block refused") << false << "setCellText(A6," << false << false << true;
        QTest::newRow("all: page setup refused") << false << "setPageSetup(" << false << false << true;
        QTest::newRow("all: showing refused") << false << "show()" << false << false << true;
        QTest::newRow("one: header refused") << true << "setCellText(A2," << false << true << false;
        QTest::newRow("one: contact file missing") << true << QString() << true << false << true;
        // The selected slot 1 is Б, whose block sets text format on E5.
        QTest::newRow("one: block refused") << true << "setNumberFormat(E5," << false << false << true;
        QTest::newRow("one: frame refused") << true << "drawBorders(" << false << false << true;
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
        RecordingReportWriter writer;
        if (!failingCall.isEmpty()) {
            // Matching by prefix makes the first call of that kind fail, whatever its arguments.
            writer.failWhen = [failingCall](const QString& line) { return line.startsWith(failingCall); };
        }
        // Counted before the run; an equal count afterwards shows that the contact file was closed
        // on every path.
        const int openFiles = openFileCount();
        bool escaped = false;
        try {
            if (selected) {
                reports::writeSelectedContactReport(window.context(true, 1), writer);
            } else {
                reports::writeAllContactsReport(window.context(), writer);
            }
        } catch (const reports::ReportWriterError&) {
            escaped = true;
        }
        QCOMPARE(escaped, escapes);
        QCOMPARE(openFileCount(), openFiles);
        QCOMPARE(writer.calls.last() == QStringLiteral("quit()"), quits);
        QCOMPARE(writer.calls.count(QStringLiteral("quit()")), quits ? 1 : 0);
        // show() is recorded only when it is itself the failing call.
        QVERIFY(!writer.calls.contains(QStringLiteral("show()")) || failingCall == "show()");
        QVERIFY(window.messages.shown.isEmpty());
        QVERIFY(window.bar->isHidden());
    }

    // When quit() fails too, during the data-phase ending, its error reaches the caller and the
    // bar stays visible, but the contact file is still closed.
    void quitRefusedToo_errorGoesOnAndBarStays() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}));
        RecordingReportWriter writer;
        writer.failWhen = [](const QString& line) {
            return line.startsWith(QStringLiteral("setCellText(A5,")) || line == QStringLiteral("quit()");
        };
        const int openFiles = openFileCount();
        QVERIFY_THROWS_EXCEPTION(reports::ReportWriterError, reports::writeAllContactsReport(window.context(), writer));
        QVERIFY(!window.bar->isHidden());
        QCOMPARE(openFileCount(), openFiles);
    }

    // Failing to read the contact file ends the run with quit() alone: no page setup and no
    // message.
    void unreadableContactFileEndsSilently() {
        fixture::Window window;
        // A folder under the contact file's name cannot be opened as a file, even by the superuser.
        QVERIFY(QDir(window.folder.path()).mkdir(QStringLiteral("Base.dat")));
        RecordingReportWriter writer;
        reports::writeAllContactsReport(window.context(), writer);
        QCOMPARE(afterHeader(writer), QStringList{"quit()"});
        QVERIFY(window.messages.shown.isEmpty());
    }

    // Slot 1 lies beyond the one whole record, and the 500 zero bytes make no further record. Slot
    // -1 is negative. Both end with quit() alone.
    void singleReportBeyondTheEndEndsSilently() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person{"А"}}, QByteArray(500, '\0')));
        for (const int slot : {1, -1}) {
            RecordingReportWriter writer;
            reports::writeSelectedContactReport(window.context(true, slot), writer);
            QCOMPARE(afterHeader(writer), QStringList{"quit()"});
            QVERIFY(window.bar->isHidden());
        }
    }

    // Date numbers count days, and the fraction is dropped. 29285 gives 05.03.1980 and -1 gives
    // 29.12.1899, so 0 would be 30.12.1899. NaN gives empty text.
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

// Runs every private slot as its own test, with a full application object.
QTEST_MAIN(TestReportCalls)
#include "tst_reportcalls.moc"
