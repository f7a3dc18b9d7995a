/*
 * Tests `runReportCommand`, which checks that a spreadsheet application is registered, asks
 * whether to report on the whole book or only the selected record, and then drives a report
 * writer. Each test builds a fixture window whose base holds contacts, and queues the answer the
 * fake message service will give. It then runs the command against a `RecordingReportWriter`,
 * which logs every call as text. The checks read that log and the message boxes shown. The text
 * written to cell A2 tells which of the two reports ran.
 */
#include "FakeMessageService.h"
#include "FakeSpreadsheetAppCheck.h"
#include "RecordingReportWriter.h"
#include "ReportFixture.h"

#include <Reports.h>
#include <SpreadsheetApp.h>

#include <QtTest>

using Kind = platform::FakeMessageService::Kind;
using platform::Answer;

namespace {

const QString kSecondLineAll = QStringLiteral("по записям в записной книжке на 09.01.2024 года.");
const QString kSecondLineOne = QStringLiteral("по выбранной записи.");

// Returns the text inside the first logged write to A2, or an empty string when there is none, so
// a report that never started compares equal to an empty expected line.
QString secondLineOf(const reports::RecordingReportWriter& writer) {
    const QString prefix = QStringLiteral("setCellText(A2, \"");
    const QStringList lines = writer.calls.filter(prefix);
    if (lines.isEmpty()) {
        return {};
    }
    const QString line = lines.first();
    // The length drops the prefix and the closing `")`, so `setCellText(A2, "x")` gives `x`.
    return line.mid(prefix.size(), line.size() - prefix.size() - 2);
}

} // namespace

class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    // The expected header lines are fixed text, so the default locale is pinned once before any
    // test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Without the app, only the information box appears. Without a selection, nothing is shown at
    // all. Otherwise one question is shown, and its answer picks the whole book (Yes), the
    // selected record (No) or no report (Cancel).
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
        // Two contacts, so a whole-book report and a selected-record report write different rows.
        QVERIFY(fixture::writeBase(window.folder.path(), {fixture::Person("А"), fixture::Person("Б")}));
        window.messages.queueAnswer(answer);
        reports::RecordingReportWriter writer;
        platform::FakeSpreadsheetAppCheck appCheck(spreadsheetApp);

        reports::runReportCommand(window.context(selected, 1), writer, appCheck);

        // The check is made in every row, even with no selection, so it comes before the selection
        // test.
        QCOMPARE(appCheck.askedProgIds, QList<QString>{QStringLiteral("Excel.Application")});
        QCOMPARE(secondLineOf(writer), secondLine);
        // The writer stays untouched exactly when no report starts; Cancel must not even open a
        // workbook.
        QCOMPARE(writer.calls.isEmpty(), secondLine.isEmpty());
        const auto& shown = window.messages.shown;
        if (!spreadsheetApp) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, Kind::Information);
            QCOMPARE(shown[0].text, QStringLiteral("Возможно у Вас не установлен MSExcel!"));
            return;
        }
        // With the app present, the question is the only message, and only when there is a
        // selection.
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
        window.messages.queueAnswer(Answer::Yes);
        reports::RecordingReportWriter writer;
        platform::FakeSpreadsheetAppCheck appCheck(true);
        reports::runReportCommand(window.context(true, 1), writer, appCheck);
        // Although one record is selected, the whole-book report writes each contact's name alone
        // into an A cell, so both are counted.
        QCOMPARE(writer.calls.filter(QRegularExpression(R"(^setCellText\(A\d+, "[АБ]"\)$)")).size(), 2);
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
        window.messages.queueAnswer(answer);
        reports::RecordingReportWriter writer;
        // Every call beginning with `startWorkbook` is refused, so the report fails at its first
        // step after the question. The refusal text must reach the error box as the second
        // message, and the progress bar must end up hidden.
        writer.failWhen = [](const QString& line) { return line.startsWith(QStringLiteral("startWorkbook")); };
        platform::FakeSpreadsheetAppCheck appCheck(true);
        reports::runReportCommand(window.context(true, 0), writer, appCheck);
        QCOMPARE(window.messages.shown.size(), 2);
        QCOMPARE(window.messages.shown[1].kind, Kind::Error);
        QCOMPARE(window.messages.shown[1].text, QStringLiteral("refused: startWorkbook(\"Отчёт\")"));
        QVERIFY(window.bar->isHidden());
    }
};

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
