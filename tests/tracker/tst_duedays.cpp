/*
 * Checks tracker::DueDays against a reference rule built on contacts::civilFromDateNumber; both
 * give the days left until a stored date number's birthday, counted from a given month and day, or
 * -1. The broad test sweeps every day from year 1 to 9999, and three days past each end, for a set
 * of chosen todays. The other tests cover numbers that are no date at all and a few hand-picked
 * cases.
 */
#include "DateNumber.h"
#include "DueDays.h"

#include <QDate>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// How many days ahead a birthday still counts as due; every test here uses five.
constexpr int kLookAhead = 5;

// The rule through the calendar: month and day of the stored date, the day plain arithmetic ahead.
int daysLeftByCalendar(double dateNumber, int month, int day) {
    const auto birth = contacts::civilFromDateNumber(dateNumber);
    // A number with no calendar date, or a birth in another month, is never due. This is what
    // stops the look-ahead at the end of the month.
    if (!birth || birth->month != month) {
        return -1;
    }
    const int left = birth->day - day;
    // For example, with today on the 15th, a birth on the 20th gives 5 and is due, while one on
    // the 21st gives 6 and is refused with -1.
    return left >= 0 && left <= kLookAhead ? left : -1;
}

} // namespace

class TestDueDays : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheCalendarForEveryDate_data() {
        QTest::addColumn<QDate>("today");
        QTest::newRow("mid-month") << QDate(2026, 6, 15);
        QTest::newRow("first of the year") << QDate(2026, 1, 1);
        QTest::newRow("30 March, the month ends first") << QDate(2026, 3, 30);
        QTest::newRow("28 February, common year") << QDate(2027, 2, 28);
        QTest::newRow("29 February") << QDate(2028, 2, 29);
        QTest::newRow("1 March after a leap day") << QDate(2028, 3, 1);
        QTest::newRow("30 December, day 0") << QDate(2026, 12, 30);
        QTest::newRow("31 December") << QDate(2026, 12, 31);
    }

    // Every day the dates can hold, with a time of day and, below day 0, the fractions that truncate
    // toward zero; a step past either end of the years 1..9999.
    void sameAsTheCalendarForEveryDate() {
        QFETCH(QDate, today);
        // DueDays is built from today's month and day only; the year never enters the result.
        const tracker::DueDays due(today.month(), today.day(), kLookAhead);
        const auto first = static_cast<std::int64_t>(contacts::dateNumberFromCivil({1, 1, 1}));
        const auto last = static_cast<std::int64_t>(contacts::dateNumberFromCivil({9999, 12, 31}));
        std::int64_t dueCount = 0;
        // The range is widened by three days at each end, so that numbers just outside the years
        // 1..9999 are compared as well.
        for (std::int64_t day = first - 3; day <= last + 3; ++day) {
            // Each day is tried whole and with a fraction pointing away from zero. For example,
            // day -2 is also tried as -2.75, which truncation toward zero must keep on day -2.
            for (const double dateNumber : {static_cast<double>(day), day + (day < 0 ? -0.75 : 0.75)}) {
                const int expected = daysLeftByCalendar(dateNumber, today.month(), today.day());
                // QFAIL stops at the first mismatch, so a sweep of millions of values reports one
                // line only.
                if (due.daysLeft(dateNumber) != expected) {
                    QFAIL(qPrintable(QString("date number %1: %2 instead of %3")
                                         .arg(dateNumber, 0, 'f', 2)
                                         .arg(due.daysLeft(dateNumber))
                                         .arg(expected)));
                }
                dueCount += expected >= 0 ? 1 : 0;
            }
        }
        QVERIFY(dueCount > 0); // the sweep met due dates, not only refusals
    }

    // NaN, infinities, the extreme doubles and values past a 64-bit day count must all give -1,
    // from DueDays and from the reference alike.
    void numbersThatAreNoDate_data() {
        QTest::addColumn<double>("dateNumber");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("largest double") << std::numeric_limits<double>::max();
        QTest::newRow("lowest double") << std::numeric_limits<double>::lowest();
        QTest::newRow("beyond 64-bit days") << 1e19;
        QTest::newRow("before year 1 by far") << -1e12;
    }

    void numbersThatAreNoDate() {
        QFETCH(double, dateNumber);
        const tracker::DueDays due(12, 30, kLookAhead);
        QCOMPARE(due.daysLeft(dateNumber), -1);
        QCOMPARE(daysLeftByCalendar(dateNumber, 12, 30), -1);
    }

    void daysLeftCounted_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("born");
        QTest::addColumn<int>("daysLeft");
        QTest::newRow("today, another year") << QDate(2026, 6, 15) << QDate(1985, 6, 15) << 0;
        QTest::newRow("in five days") << QDate(2026, 6, 15) << QDate(1985, 6, 20) << 5;
        QTest::newRow("in six days: not yet") << QDate(2026, 6, 15) << QDate(1985, 6, 21) << -1;
        QTest::newRow("yesterday") << QDate(2026, 6, 15) << QDate(1985, 6, 14) << -1;
        QTest::newRow("next month, two days away") << QDate(2026, 3, 30) << QDate(1970, 4, 1) << -1;
        // From 28 February, a 29 February birth is one day away even in a common year, because
        // only the day numbers within the month are compared.
        QTest::newRow("29 February seen from 28") << QDate(2027, 2, 28) << QDate(2000, 2, 29) << 1;
        QTest::newRow("birth year in the future") << QDate(2026, 6, 15) << QDate(2090, 6, 17) << 2;
    }

    void daysLeftCounted() {
        QFETCH(QDate, today);
        QFETCH(QDate, born);
        QFETCH(int, daysLeft);
        const tracker::DueDays due(today.month(), today.day(), kLookAhead);
        QCOMPARE(due.daysLeft(contacts::dateNumberFromCivil({born.year(), born.month(), born.day()})), daysLeft);
    }
};

QTEST_MAIN(TestDueDays)
#include "tst_duedays.moc"
