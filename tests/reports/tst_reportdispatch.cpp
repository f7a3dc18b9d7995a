/*
 * Runs the same checks as the report command tests against `rzBitBtnPrintClick`. Here the report
 * goes through a `RecordingSpreadsheetFactory`, whose log records automation-style calls such as
 * object creation and `Cells[row, col]` assignments. Each test writes a contact base, queues the
 * answer to the whole-book question, runs the click handler, and then inspects the logged calls
 * and the messages shown. The header's second line, assigned to row 2, column 1, tells which
 * report ran, and an empty log means none started.
 */
#include "FakeMessageService.h"
#include "FakeSpreadsheetAppCheck.h"
#include "ReportFixture.h"

#include <RecordingSpreadsheet.h>
#include <Reports.h>
#include <SpreadsheetApp.h>

#include <QtTest>

using Kind = platform::FakeMessageService::Kind;
using platform::Answer;

namespace {

const QString kSecondLineAll = QStringLiteral("по записям в записной книжке на 09.01.2024 года.");
const QString kSecondLineOne = QStringLiteral("по выбранной записи.");

// Returns the quoted value of the first logged assignment to row 2, column 1, or an empty string
// when no report wrote one.
QString secondLineOf(reports::RecordingSpreadsheetFactory& excel) {
    const QStringList lines = excel.log().calls().filter(QStringLiteral(".Cells[2, 1] := "));
    if (lines.isEmpty()) {
        return {};
    }
    const QString line = lines.first();
    // The `+ 4` skips `:= "`, and the length drops the closing quote, so `S.Cells[2, 1] := "abc"`
    // gives `abc`.
    const qsizetype start = line.indexOf(QStringLiteral(":= \"")) + 4;
    return line.mid(start, line.size() - start - 1);
}

} // namespace

class TestReportDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The rows match the report command tests: the spreadsheet app check and the selection decide
    // whether the question appears, and its answer decides which report, if any, runs.
    void click_data() {
        QTest::addColumn<bool>("spreadsheetApp");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("secondLine"); // the report that ran; empty when none was started

        QTest::newRow("no spreadsheet app, selection") << false << true << Answer::Yes << false << QString();
        QTest::newRow("no spreadsheet app, no selection") << false << false << Answer::Yes << false << QString();
        QTest::newRow("no selection: nothing at all") << true << false << Answer::Yes << false << QString();
        QTest::newRow("yes: whole book") << true << true << Answer::Yes << true << kSecondLineAll;
        QTest::newRow("no: selected contact") << true << true << Answer::No << true << kSecondLineOne;
        QTest::newRow("cancel: nothing started") << true << true << Answer::Cancel << true << QString();
    }

    void click() {
        QFETCH(bool, spreadsheetApp);
        QFETCH(bool, selected);
        QFETCH(Answer, answer);
        QFETCH(bool, asked);
        QFETCH(QString, secondLine);
        fixture::Window window;
        // Two contacts let the whole-book and selected-record reports differ in the rows they
        // write.
        QVERIFY(fixture::writeBase(window.folder.path(), {fixture::Person("А"), fixture::Person("Б")}));
        // The queued answer is taken by the first question; rows that ask nothing leave it unused.
        window.messages.QueueAnswer(answer);
        reports::RecordingSpreadsheetFactory excel;
        platform::FakeSpreadsheetAppCheck appCheck(spreadsheetApp);

        reports::rzBitBtnPrintClick(window.context(selected, 1), excel, appCheck);

        // The ProgID is checked once in every row, before the selection matters.
        QCOMPARE(appCheck.askedProgIds, QList<QString>{QStringLiteral("Excel.Application")});
        QCOMPARE(secondLineOf(excel), secondLine);
        // An empty log means the factory was never used, which must hold exactly for the rows with
        // no expected header.
        QCOMPARE(excel.log().calls().isEmpty(), secondLine.isEmpty());
        const auto& shown = window.messages.shown;
        // Without the app, the information box is the only message, even with a selection.
        if (!spreadsheetApp) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, Kind::Information);
            QCOMPARE(shown[0].text, QStringLiteral("Возможно у Вас не установлен MSExcel!"));
            return;
        }
        QCOMPARE(shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(shown[0].kind, Kind::Question);
            QCOMPARE(shown[0].text, QStringLiteral("Создать отчёт по всей базе? \rДА - по всей базе;\r"
                                                   "НЕТ - только для выбранной записи."));
            QCOMPARE(shown[0].title, QStringLiteral("Vellumar v4.0"));
            QCOMPARE(shown[0].buttons, platform::QuestionButtons::YesNoCancel);
            QCOMPARE(shown[0].defaultButton, Answer::Yes);
        }
    }

    void wholeBookCoversEveryContactNotOnlyTheSelectedOne() {
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {fixture::Person("А"), fixture::Person("Б")}));
        window.messages.QueueAnswer(Answer::Yes);
        reports::RecordingSpreadsheetFactory excel;
        platform::FakeSpreadsheetAppCheck appCheck(true);
        reports::rzBitBtnPrintClick(window.context(true, 1), excel, appCheck);
        // Counts cells in column 1 holding exactly one contact's name; both must appear although
        // the context selects one record.
        QCOMPARE(excel.log().calls().filter(QRegularExpression(R"(\.Cells\[\d+, 1\] := "[АБ]")")).size(), 2);
    }

    // A spreadsheet that is registered but broken fails in the header: the error box shows its text.
    void headerFailureShowsTheErrorBox_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("whole book") << Answer::Yes;
        QTest::newRow("selected contact") << Answer::No;
    }

    void headerFailureShowsTheErrorBox() {
        QFETCH(Answer, answer);
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {fixture::Person("А")}));
        window.messages.QueueAnswer(answer);
        reports::RecordingSpreadsheetFactory excel;
        // Refusing object creation makes the report fail before any cell is written, in both
        // report kinds.
        excel.log().failWhen = [](const QString& line) { return line.startsWith(QStringLiteral("CreateOleObject")); };
        platform::FakeSpreadsheetAppCheck appCheck(true);
        reports::rzBitBtnPrintClick(window.context(true, 0), excel, appCheck);
        QCOMPARE(window.messages.shown.size(), 2);
        QCOMPARE(window.messages.shown[1].kind, Kind::Error);
        // The error box shows the refusal text, which is `refused: ` followed by the logged call.
        QCOMPARE(window.messages.shown[1].text, QStringLiteral("refused: CreateOleObject(\"Excel.Application\")"));
        // The progress bar must be hidden again after the failure.
        QVERIFY(window.bar->isHidden());
    }
};

QTEST_MAIN(TestReportDispatch)
#include "tst_reportdispatch.moc"
