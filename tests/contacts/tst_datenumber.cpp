/*
 * Tests the conversion between calendar dates and date numbers, which count days from day 0, 30
 * December 1899, with any fraction taken as the time of day. Fixed dates are checked in both
 * directions, and every day from year 1 to year 9999 is checked against QDate. Numbers outside
 * that span, or not finite, must give no date.
 */
#include "DateNumber.h"

#include <QDate>
#include <QtTest>

#include <cmath>
#include <limits>

using contacts::CivilDate;

Q_DECLARE_METATYPE(CivilDate)

class TestDateNumber : public QObject {
    Q_OBJECT
private slots:
    void civilDates_data() {
        QTest::addColumn<CivilDate>("date");
        QTest::addColumn<double>("number");
        QTest::newRow("1 January 2000") << CivilDate{2000, 1, 1} << 36526.0;
        QTest::newRow("15 June 1985") << CivilDate{1985, 6, 15} << 31213.0;
        QTest::newRow("day 0") << CivilDate{1899, 12, 30} << 0.0;
        QTest::newRow("day before") << CivilDate{1899, 12, 29} << -1.0;
        // Day 0 is 30 December, so 31 December is day 1 and 1 January 1900 is day 2.
        QTest::newRow("1 January 1900") << CivilDate{1900, 1, 1} << 2.0;
        QTest::newRow("29 February 2024") << CivilDate{2024, 2, 29} << 45351.0;
        QTest::newRow("first year") << CivilDate{1, 1, 1} << -693593.0;
        QTest::newRow("last day") << CivilDate{9999, 12, 31} << 2958465.0;
    }
    void civilDates() {
        QFETCH(CivilDate, date);
        QFETCH(double, number);
        QCOMPARE(contacts::dateNumberFromCivil(date), number);
        QCOMPARE(contacts::civilFromDateNumber(number), std::optional<CivilDate>(date));
    }

    void fractionIsATimeOfDay_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<CivilDate>("date");
        QTest::newRow("evening") << 36526.75 << CivilDate{2000, 1, 1};
        // The fraction is dropped toward zero: -1.5 is a time on day -1, 29 December 1899, not on
        // day -2.
        QTest::newRow("before day 0") << -1.5 << CivilDate{1899, 12, 29};
        QTest::newRow("almost next day") << 0.999 << CivilDate{1899, 12, 30};
        // -693593.9 still falls inside day -693593, 1 January of year 1.
        QTest::newRow("inside the first day") << -693593.9 << CivilDate{1, 1, 1};
        QTest::newRow("inside the last day") << 2958465.9 << CivilDate{9999, 12, 31};
    }
    void fractionIsATimeOfDay() {
        QFETCH(double, number);
        QFETCH(CivilDate, date);
        QCOMPARE(contacts::civilFromDateNumber(number), std::optional<CivilDate>(date));
    }

    // Every day of years 1 to 9999 as the calendar of QDate counts it from day 0, 30 December 1899.
    void everyDayAsQDateCountsIt() {
        const QDate dayZero(1899, 12, 30);
        int wrong = 0;
        // About 3.65 million days; mismatches are counted instead of failing at the first one, so
        // a single comparison reports the total.
        for (qint64 number = -693593; number <= 2958465; ++number) {
            const QDate date = dayZero.addDays(number);
            const CivilDate expected{date.year(), date.month(), date.day()};
            if (contacts::civilFromDateNumber(static_cast<double>(number)) != std::optional<CivilDate>(expected)) {
                ++wrong;
            }
        }
        QCOMPARE(wrong, 0);
    }

    void notADate_data() {
        QTest::addColumn<double>("number");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("huge") << 1e300;
        // 2958466 is one day after 31 December 9999, the last day that converts.
        QTest::newRow("past year 9999") << 2958466.0;
        QTest::newRow("before year 1") << -693594.0;
        // -693594 is already the day before year 1, and numbers below it are refused as well.
        QTest::newRow("a moment before year 1") << -693594.0001;
    }
    void notADate() {
        QFETCH(double, number);
        QVERIFY(!contacts::civilFromDateNumber(number).has_value());
    }
};

QTEST_APPLESS_MAIN(TestDateNumber)
#include "tst_datenumber.moc"
