/*
 * Tests tracker::scanBirthdays, which reads Base.dat from a folder, picks the live records whose
 * birthday falls today or in the next five days by the injected clock, and writes a coloured,
 * centred reminder into a QPlainTextEdit. Each test builds the file with the fixture helpers, sets
 * the fake clock, runs one or more scans and reads the result back through shownLines. shownLines
 * flattens the document into "<colour letter>:<text>" strings, so whole reminders compare as plain
 * lists. init removes the file and resets the clock before each test, so every test starts with no
 * file on 15 June 2026 at noon. Further tests cover the cap on announcements, clipboard copy, a
 * missing or unreadable file and repeated scans of one area.
 */
#include "BaseFixture.h"
#include "BirthdayScan.h"
#include "Clock.h"
#include "FakeClock.h"
#include "IoError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>
#include <sys/stat.h>

using fixture::born;
using fixture::contact;

// One record as the test tables state it: the name, the stored date number (born() gives one, and
// a fraction adds a time of day) and the deleted byte, where any nonzero value marks the slot as
// free.
struct Rec {
    QString fio;
    double dataRojd = 0.0;
    std::uint8_t deleted = 0;
};
// Lets QList<Rec> serve as a column of the data-driven tests and be read back with QFETCH.
Q_DECLARE_METATYPE(Rec)

namespace {

// The lines expected on screen, each as "<colour letter>:<text>", R red, G grey.
QStringList todayLines(const QString& fio) {
    // A birthday today is announced as three red lines: an empty one, the heading, then the name
    // followed by a full stop.
    return {"R:", "R:Сегодня день рождения у", "R:" + fio + "."};
}

// A coming birthday takes four grey lines: an empty one, the heading, the name without a full
// stop, then the days-left phrase. The caller passes that phrase because its Russian ending
// depends on the number (1 день, 2 дня, 5 дней).
QStringList soonLines(const QString& fio, const QString& daysLeft) {
    return {"G:", "G:До дня рождения", "G:" + fio, "G:" + daysLeft};
}

// Any colour other than exact red or exact grey comes back as its #rrggbb name, so an unexpected
// colour shows up in a failed comparison instead of matching by accident.
QString colourLetter(const QColor& colour) {
    if (colour == QColor(255, 0, 0)) {
        return "R";
    }
    return colour == QColor(128, 128, 128) ? "G" : colour.name();
}

// Every line of the text area with its colour: a paragraph, or a part of one after a line separator.
// A line takes the colour of its last character, the separator that ends it included; an empty
// paragraph that of the paragraph. All of them must be centred.
QStringList shownLines(const QPlainTextEdit& area) {
    QStringList lines;
    // A QTextDocument always holds at least one block. Returning early keeps an empty area from
    // reading as one empty line, so an empty reminder compares equal to an empty list.
    if (area.document()->isEmpty()) {
        return lines;
    }
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next()) {
        const QString centred = block.blockFormat().alignment() == Qt::AlignHCenter ? "" : " (not centred)";
        // Starts from the block's own character colour, so an empty paragraph, which has no
        // fragments, keeps that colour.
        QColor colour = block.charFormat().foreground().color();
        QString line;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            // Each fragment overwrites the colour, so a line ends up with the colour of the
            // fragment that closes it.
            colour = fragment.fragment().charFormat().foreground().color();
            // A soft line separator splits a paragraph into several shown lines. For example, the
            // fragment "a<LS>b" emits "a" at once and carries "b" on to the next fragment or to
            // the end of the paragraph.
            const QStringList parts = fragment.fragment().text().split(QChar::LineSeparator);
            line += parts.first();
            for (qsizetype i = 1; i < parts.size(); ++i) {
                lines << colourLetter(colour) + ":" + line + centred;
                line = parts[i];
            }
        }
        // Emits the piece after the last separator, or the whole paragraph if it had no separator.
        lines << colourLetter(colour) + ":" + line + centred;
    }
    return lines;
}

// Keeps the table order, which the rows about file order depend on.
std::vector<contacts::ContactRecord> recordsOf(const QList<Rec>& recs) {
    std::vector<contacts::ContactRecord> records;
    for (const Rec& rec : recs) {
        records.push_back(contact(rec.fio, rec.dataRojd, rec.deleted));
    }
    return records;
}

} // namespace

class TestBirthdayScan : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    // The clock the scan reads as "now"; init sets it back to noon on 15 June 2026 before each
    // test.
    platform::FakeClock clock_{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};

    QString basePath() const { return dir_.filePath("Base.dat"); }
    std::string folder() const { return dir_.path().toStdString(); }
    // Every scan reads the temporary folder, where Base.dat lives, and the shared fake clock.
    void scan(QPlainTextEdit& area) { tracker::scanBirthdays(area, folder(), clock_); }

private slots:
    // Runs before each test function and each data row, so no file or clock setting carries over
    // from an earlier one.
    void init() {
        QFile::remove(basePath());
        clock_.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    }

    // tail holds raw bytes that writeBase puts after the records; expected is the complete
    // shownLines result.
    void announcements_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<Rec>>("records");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("expected");
        const QDate june15(2026, 6, 15);

        // 0.75 adds a time of day (18:00), and the birth year differs from today's; neither may
        // move the birthday away from today.
        QTest::newRow("birthday today, year and time of day ignored")
            << june15 << QList<Rec>{{"Иванов Иван", born(1985, 6, 15) + 0.75}} << QByteArray()
            << todayLines("Иванов Иван");
        // Announcements are ordered by days left, not by position in the file. The day before
        // today and the sixth day ahead are both left out.
        QTest::newRow("each of the next five days, day by day whatever the file order")
            << june15
            << QList<Rec>{{"Шесть", born(1990, 6, 21)}, {"Пять", born(1990, 6, 20)}, {"Четыре", born(1990, 6, 19)},
                          {"Три", born(1990, 6, 18)},   {"Два", born(1990, 6, 17)},  {"Один", born(1990, 6, 16)},
                          {"Вчера", born(1990, 6, 14)}}
            << QByteArray()
            << soonLines("Один", "остался 1 день.") + soonLines("Два", "осталось 2 дня.") +
                   soonLines("Три", "осталось 3 дня.") + soonLines("Четыре", "осталось 4 дня.") +
                   soonLines("Пять", "осталось 5 дней.");
        // Only the same month counts. From 30 March, 1 April is just two days ahead yet is not
        // announced, so the look-ahead never crosses the end of a month.
        QTest::newRow("30 March: 30 and 31 March, never 1 April")
            << QDate(2026, 3, 30)
            << QList<Rec>{{"Апрель", born(1970, 4, 1)},
                          {"Тридцать один", born(1970, 3, 31)},
                          {"Тридцать", born(1970, 3, 30)}}
            << QByteArray() << todayLines("Тридцать") + soonLines("Тридцать один", "остался 1 день.");
        // 2027 has no 29 February, yet a 29 February birth still counts as day 29, one past the
        // 28th. 1 March is in another month and stays silent.
        QTest::newRow("28 February of a common year: 29 February is tomorrow")
            << QDate(2027, 2, 28) << QList<Rec>{{"Високосный", born(2000, 2, 29)}, {"Март", born(2000, 3, 1)}}
            << QByteArray() << soonLines("Високосный", "остался 1 день.");
        // From 1 March the February birthday belongs to another month, so only the 1 March birth
        // is shown.
        QTest::newRow("1 March of a common year: 29 February is gone")
            << QDate(2027, 3, 1) << QList<Rec>{{"Високосный", born(2000, 2, 29)}, {"Март", born(2000, 3, 1)}}
            << QByteArray() << todayLines("Март");
        QTest::newRow("birth year in the future") << june15 << QList<Rec>{{"Будущий", born(2090, 6, 17)}}
                                                  << QByteArray() << soonLines("Будущий", "осталось 2 дня.");
        // Date number 0 falls on 30 December, so on that date it is announced as today.
        QTest::newRow("date number 0 is 30 December")
            << QDate(2026, 12, 30) << QList<Rec>{{"Ноль", 0.0}} << QByteArray() << todayLines("Ноль");
        // The deleted bytes 1, 2 and 255 all hide their slot; only the record with 0 is announced.
        QTest::newRow("deleted slots skipped, any byte but 0") << june15
                                                               << QList<Rec>{{"Свободный", born(1980, 6, 15), 1},
                                                                             {"Странный", born(1980, 6, 15), 2},
                                                                             {"Совсем", born(1980, 6, 15), 255},
                                                                             {"Живой", born(1980, 6, 15), 0}}
                                                               << QByteArray() << todayLines("Живой");
        QTest::newRow("empty name still announced")
            << june15 << QList<Rec>{{"", born(1980, 6, 15)}, {"", born(1980, 6, 16)}} << QByteArray()
            << todayLines("") + soonLines("", "остался 1 день.");
        // Today's birthdays come before the coming ones, even when they stand later in the file.
        QTest::newRow("today first, then the others")
            << june15 << QList<Rec>{{"Через три", born(1980, 6, 18)}, {"Сегодня", born(1981, 6, 15)}} << QByteArray()
            << todayLines("Сегодня") + soonLines("Через три", "осталось 3 дня.");
        // Within one day the file order holds, not the alphabet: Борис, Яков and Алла for today,
        // then Анна and Вера for tomorrow.
        QTest::newRow("several on one day in file order")
            << june15
            << QList<Rec>{{"Борис", born(1980, 6, 15)},
                          {"Анна", born(1980, 6, 16)},
                          {"Яков", born(1981, 6, 15)},
                          {"Вера", born(1982, 6, 16)},
                          {"Алла", born(1983, 6, 15)}}
            << QByteArray()
            << todayLines("Борис") + todayLines("Яков") + todayLines("Алла") + soonLines("Анна", "остался 1 день.") +
                   soonLines("Вера", "остался 1 день.");
        // The tail is one encoded slot cut short to its first 727 bytes. A scan that read it would
        // announce a second name for today.
        QTest::newRow("a trailing partial record is never read")
            << june15 << QList<Rec>{{"Первый", born(1980, 6, 15)}, {"Второй", born(1980, 1, 1)}}
            << fixture::encodedSlot(contact("Обрывок", born(1980, 6, 15))).left(727) << todayLines("Первый");
        // The same day number in July, and 16 May, are both out of range, so the reminder is
        // empty.
        QTest::newRow("same day of another month, other dates")
            << june15 << QList<Rec>{{"Июль", born(1980, 7, 15)}, {"Май", born(1980, 5, 16)}} << QByteArray()
            << QStringList();
        // With no records the area ends up empty.
        QTest::newRow("empty file") << june15 << QList<Rec>{} << QByteArray() << QStringList();
    }

    void announcements() {
        QFETCH(QDate, today);
        QFETCH(QList<Rec>, records);
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, expected);
        QVERIFY(fixture::writeBase(basePath(), recordsOf(records), tail));
        // The last second of the day shows that the time of day does not change which day counts
        // as today.
        clock_.set(QDateTime(today, QTime(23, 59, 59)));
        QPlainTextEdit area;
        // The leftover text shows that a scan replaces the area's content instead of adding to it.
        area.setPlainText("текст прошлого сканирования");

        scan(area);

        QCOMPARE(shownLines(area), expected);
        // lineCount must agree with the shown lines, soft line breaks included.
        QCOMPARE(tracker::lineCount(area), expected.size());
    }

    // Up to a thousand announcements are all shown; beyond, the first thousand in the order of the
    // reminder, then one line in the colour of the first left out that tells how many more there are.
    void longReminderEndsWithTheCountLeftOut_data() {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("tomorrow");
        QTest::addColumn<int>("todayShown");
        QTest::addColumn<int>("tomorrowShown");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("a thousand: all") << 1000 << 0 << 1000 << 0 << QString("R:Сегодня1000.");
        // 998 for today plus 2 for tomorrow make exactly a thousand, so nothing is cut and the
        // last line is the second tomorrow's days-left phrase.
        QTest::newRow("a thousand over two days: all") << 998 << 2 << 998 << 2 << QString("G:остался 1 день.");
        // With 1001 for today, the first thousand are kept and the red count line reports the one
        // left out.
        QTest::newRow("one more today") << 1001 << 0 << 1000 << 0 << QString("R:… и ещё 1");
        // 997 for today leave room for 3 of the 5 for tomorrow. The 2 left out are reported in
        // grey, the colour of the first one dropped.
        QTest::newRow("cut on the second day") << 997 << 5 << 997 << 3 << QString("G:… и ещё 2");
        // With exactly a thousand for today and 4 for tomorrow, the cut falls between the days,
        // and the count line takes tomorrow's grey.
        QTest::newRow("cut at a day's end") << 1000 << 4 << 1000 << 0 << QString("G:… и ещё 4");
    }

    void longReminderEndsWithTheCountLeftOut() {
        QFETCH(int, today);
        QFETCH(int, tomorrow);
        QFETCH(int, todayShown);
        QFETCH(int, tomorrowShown);
        QFETCH(QString, lastLine);
        QList<Rec> recs;
        // At each index the record for tomorrow is written before the one for today, so the order
        // of the reminder must come from the dates, not from the file.
        for (int i = 1; i <= std::max(today, tomorrow); ++i) {
            if (i <= tomorrow) {
                recs.append({QString("Завтра%1").arg(i), born(1980, 6, 16)});
            }
            if (i <= today) {
                recs.append({QString("Сегодня%1").arg(i), born(1980, 6, 15)});
            }
        }
        QVERIFY(fixture::writeBase(basePath(), recordsOf(recs)));
        QPlainTextEdit area;

        scan(area);

        const QStringList lines = shownLines(area);
        // Each announcement for today is 3 lines and each coming one is 4. For example, 997 and 3
        // give 2991 + 12 = 3003 lines.
        const qsizetype announced = 3 * todayShown + 4 * tomorrowShown;
        // When announcements are left out, the reminder gains two more lines, the last of them the
        // count.
        QCOMPARE(lines.size(), announced + (lastLine.contains("… и ещё") ? 2 : 0));
        if (todayShown > 0) {
            // The last announcement for today that is shown must be number todayShown, so the cut
            // keeps the first ones in order.
            QCOMPARE(lines.mid(3 * (todayShown - 1), 3), todayLines(QString("Сегодня%1").arg(todayShown)));
        }
        if (tomorrowShown > 0) {
            QCOMPARE(lines.mid(announced - 4, 4), soonLines(QString("Завтра%1").arg(tomorrowShown), "остался 1 день."));
        }
        QCOMPARE(lines.last(), lastLine);
    }

    // What the reader copies out of the reminder has a line for every line shown, as typed text would.
    void copiedTextHasALineForEveryLine() {
        // The expected clipboard text has one \n for every break, so paragraph ends and soft line
        // breaks alike must copy as plain newlines.
        QVERIFY(fixture::writeBase(basePath(),
                                   {contact("Петров", born(1980, 6, 16)), contact("Иванов", born(1980, 6, 15))}));
        QPlainTextEdit area;
        scan(area);

        area.selectAll();
        area.copy();

        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("\nСегодня день рождения у\nИванов.\n\nДо дня рождения\nПетров\nостался 1 день."));
    }

    void missingFileChangesNothing_data() {
        QTest::addColumn<bool>("scannedBefore");
        QTest::newRow("first scan") << false;
        QTest::newRow("after a scan that found birthdays") << true;
    }

    void missingFileChangesNothing() {
        QFETCH(bool, scannedBefore);
        QPlainTextEdit area;
        // The first scan fills the area, then the file is removed. The next scan must leave that
        // text exactly as it was, not clear it.
        if (scannedBefore) {
            QVERIFY(fixture::writeBase(basePath(), {contact("Иванов", born(1980, 6, 15))}));
            scan(area);
            QVERIFY(QFile::remove(basePath()));
        }
        const QStringList before = shownLines(area);

        scan(area);

        QCOMPARE(shownLines(area), before);
        QCOMPARE(tracker::lineCount(area) > 0, scannedBefore);
    }

    // A FIFO under the name exists but is no record file: opening it fails even for root.
    void unreadableFileRaisesWithTextCleared() {
        QPlainTextEdit area;
        QVERIFY(fixture::writeBase(basePath(), {contact("Иванов", born(1980, 6, 15))}));
        scan(area);
        QVERIFY(tracker::lineCount(area) > 0);
        QVERIFY(QFile::remove(basePath()));
        // Puts a FIFO in place of the removed file, under the same name.
        QCOMPARE(mkfifo(basePath().toLocal8Bit().constData(), 0600), 0);

        // The scan throws IoError, and the earlier reminder must already be gone from the area
        // when it does.
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, scan(area));

        QCOMPARE(tracker::lineCount(area), 0);
    }

    void rescanReflectsTheFileOfTheMoment() {
        QPlainTextEdit area;
        QVERIFY(fixture::writeBase(basePath(), {contact("Старый", born(1980, 6, 15))}));
        scan(area);
        // The second write marks Старый as deleted and adds Новый for tomorrow, so the second scan
        // may keep nothing from the first.
        QVERIFY(fixture::writeBase(basePath(),
                                   {contact("Старый", born(1980, 6, 15), 1), contact("Новый", born(1980, 6, 16))}));

        scan(area);

        QCOMPARE(shownLines(area), soonLines("Новый", "остался 1 день."));
    }

    // Each scan brings a new text; the area must keep its font and stay editable, and the texts of
    // earlier scans must not pile up behind it.
    void rescansKeepTheAreaAsItWas() {
        QPlainTextEdit area;
        QFont font = area.font();
        font.setPixelSize(21);
        font.setBold(true);
        area.setFont(font);
        QVERIFY(fixture::writeBase(basePath(), {contact("Иванов", born(1980, 6, 15))}));

        for (int round = 0; round < 3; ++round) {
            scan(area);
        }

        QCOMPARE(shownLines(area), todayLines("Иванов"));
        QCOMPARE(area.document()->defaultFont().pixelSize(), 21);
        QVERIFY(area.document()->defaultFont().bold());
        // Scans that replaced the document by a new one without freeing the old one would raise
        // this count with every round.
        QVERIFY(area.findChildren<QTextDocument*>().size() <= 2); // the area's own and the shown one
        area.moveCursor(QTextCursor::End);
        // Typing after the scans shows that the area is still editable and that its undo history
        // still records the edits.
        QTest::keyClicks(&area, "abc");
        QVERIFY(area.document()->lastBlock().text().endsWith("abc"));
        QVERIFY(area.document()->isUndoAvailable());
    }
};

QTEST_MAIN(TestBirthdayScan)
#include "tst_birthdayscan.moc"
