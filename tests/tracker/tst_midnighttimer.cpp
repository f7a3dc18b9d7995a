/*
 * Tests for tracker::MidnightTimer and tracker::msecsToNextMidnight, driven by a FakeClock that
 * each test moves by hand and then calls tick() itself rather than waiting for real time. The
 * timer's two child QTimers are found by object name: a single-shot one aimed at the next midnight
 * and a repeating day check. A QSignalSpy counts newDay, which must fire once for each new day
 * seen, even across sleeps and daylight-saving gaps.
 */
#include "Clock.h"
#include "FakeClock.h"
#include "MidnightTimer.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using tracker::MidnightTimer;

namespace {

// Builds a UTC instant on the given day of March 2026, so those rows cannot meet a daylight-saving
// change.
QDateTime at(int day, int hour, int minute, int second = 0, int msec = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// The process's local time zone for one test, set back afterwards.
class LocalZone {
public:
    // Records whether TZ was set at all, so the destructor can tell an unset TZ from an empty one;
    // tzset makes the C library re-read the zone now.
    explicit LocalZone(const QByteArray& zone) : before_(qgetenv("TZ")), hadBefore_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (hadBefore_) {
            qputenv("TZ", before_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray before_;
    bool hadBefore_;
};

} // namespace

class TestMidnightTimer : public QObject {
    Q_OBJECT
private slots:
    void msecsToNextMidnight_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("noon") << at(10, 12, 0) << qint64(12 * 3600 * 1000);
        QTest::newRow("half a minute before") << at(10, 23, 59, 30) << qint64(30000);
        QTest::newRow("at midnight: the next one") << at(10, 0, 0) << qint64(24 * 3600 * 1000);
        // Only 100 ms remain, yet the expected wait is 1000 ms: the result is never below one
        // second.
        QTest::newRow("a moment before: at least a second") << at(10, 23, 59, 59, 900) << qint64(1000);
        // From 18:00 on 28 February, six hours reach 1 March, so the count crosses the month's
        // end.
        QTest::newRow("end of month") << QDateTime(QDate(2026, 2, 28), QTime(18, 0), Qt::UTC)
                                      << qint64(6 * 3600 * 1000);
    }

    void msecsToNextMidnight() {
        QFETCH(QDateTime, now);
        QFETCH(qint64, expected);
        QCOMPARE(tracker::msecsToNextMidnight(now), expected);
    }

    // Where a daylight-saving change skips midnight, the next day begins at 01:00: the timer aims there
    // once instead of waking every second until then, and fires when it comes.
    void skippedMidnight_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("dayBefore");
        QTest::newRow("America/Santiago") << QByteArray("America/Santiago") << QDate(2026, 9, 5);
        QTest::newRow("Asia/Beirut") << QByteArray("Asia/Beirut") << QDate(2026, 3, 28);
        QTest::newRow("America/Havana") << QByteArray("America/Havana") << QDate(2026, 3, 7);
    }

    void skippedMidnight() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, dayBefore);
        const LocalZone local(zone);
        const QDateTime noon(dayBefore, QTime(12, 0));
        // addSecs counts elapsed seconds, so twelve real hours after noon land at 01:00 when the
        // zone jumps from midnight straight to one o'clock.
        const QDateTime firstInstant = noon.addSecs(12 * 3600);
        QCOMPARE(firstInstant.date(), dayBefore.addDays(1));
        QCOMPARE(firstInstant.time(), QTime(1, 0)); // the zone's data does skip this midnight
        // The wait is the real twelve hours to that first instant, not a wall-clock difference.
        QCOMPARE(tracker::msecsToNextMidnight(noon), qint64(12 * 3600 * 1000));

        platform::FakeClock clock(noon);
        MidnightTimer timer(clock);
        QSignalSpy spy(&timer, &MidnightTimer::newDay);
        auto* midnight = timer.findChild<QTimer*>("MidnightTimer");
        timer.setEnabled(true);
        QCOMPARE(midnight->interval(), 12 * 3600 * 1000);

        // One millisecond before the new day begins, the tick must not fire.
        clock.set(firstInstant.addMSecs(-1));
        timer.tick();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(midnight->interval(), 1000); // a timer that fired a moment early waits a second, no less
        clock.set(firstInstant);
        timer.tick();
        QCOMPARE(spy.count(), 1);
        // From 01:00 the following midnight is 23 hours away.
        QCOMPARE(midnight->interval(), 23 * 3600 * 1000); // the next midnight exists again
    }

    // Each tick looks at the clock where the row puts it; `fired` is the running count of newDay signals.
    void firesOncePerNewDay_data() {
        QTest::addColumn<QDateTime>("enabledAt");
        QTest::addColumn<QList<QDateTime>>("ticks");
        QTest::addColumn<QList<int>>("fired");
        QTest::newRow("same day: never") << at(10, 10, 0) << QList<QDateTime>{at(10, 12, 0), at(10, 23, 59, 59, 999)}
                                         << QList<int>{0, 0};
        // Ticks at 00:00:00.450 and 00:00:59 fall on the day already served, so the count stays at
        // 1 until the next night.
        QTest::newRow("midnight: once, then the next night")
            << at(10, 23, 59)
            << QList<QDateTime>{at(11, 0, 0), at(11, 0, 0, 450), at(11, 0, 59), at(11, 12, 0), at(12, 0, 0, 1)}
            << QList<int>{1, 1, 1, 1, 2};
        // No tick lands near midnight, yet the first tick on the new day still fires once.
        QTest::newRow("asleep through the minute 00:00")
            << at(10, 22, 0) << QList<QDateTime>{at(11, 7, 30), at(11, 7, 31)} << QList<int>{1, 1};
        // Three days pass asleep, but only one signal comes; the next comes at the following
        // midnight.
        QTest::newRow("asleep for days: one alarm for the day woken on")
            << at(10, 22, 0) << QList<QDateTime>{at(13, 8, 0), at(13, 9, 0), at(14, 0, 0)} << QList<int>{1, 1, 2};
    }

    void firesOncePerNewDay() {
        QFETCH(QDateTime, enabledAt);
        QFETCH(QList<QDateTime>, ticks);
        QFETCH(QList<int>, fired);
        platform::FakeClock clock(enabledAt);
        MidnightTimer timer(clock);
        QSignalSpy spy(&timer, &MidnightTimer::newDay);
        timer.setEnabled(true);
        QList<int> seen;
        for (const QDateTime& tick : ticks) {
            clock.set(tick);
            timer.tick();
            seen << static_cast<int>(spy.count());
        }
        QCOMPARE(seen, fired);
    }

    void offMeansNoAlarmAndNoTimers() {
        platform::FakeClock clock(at(10, 23, 0));
        MidnightTimer timer(clock);
        QSignalSpy spy(&timer, &MidnightTimer::newDay);
        auto* midnight = timer.findChild<QTimer*>("MidnightTimer");
        auto* check = timer.findChild<QTimer*>("DayCheckTimer");
        QVERIFY(midnight && check);
        QVERIFY(!midnight->isActive() && !check->isActive());

        // Before setEnabled(true), a tick on a new day raises nothing.
        clock.set(at(11, 0, 0));
        timer.tick();
        QCOMPARE(spy.count(), 0);

        timer.setEnabled(true);
        // Disabling must stop both timers, and later ticks must stay silent.
        timer.setEnabled(false);
        QVERIFY(!midnight->isActive() && !check->isActive());
        clock.set(at(12, 0, 0));
        timer.tick();
        QCOMPARE(spy.count(), 0);
    }

    void timersAimAtMidnightAndCheckEveryFiveMinutes() {
        platform::FakeClock clock(at(10, 23, 0));
        MidnightTimer timer(clock);
        auto* midnight = timer.findChild<QTimer*>("MidnightTimer");
        auto* check = timer.findChild<QTimer*>("DayCheckTimer");
        timer.setEnabled(true);
        QVERIFY(midnight->isActive() && midnight->isSingleShot());
        QCOMPARE(midnight->interval(), 3600 * 1000);
        QVERIFY(check->isActive() && !check->isSingleShot());
        QCOMPARE(check->interval(), 5 * 60 * 1000);

        // Twenty milliseconds after midnight, the tick fires and re-aims the single-shot timer at
        // 24 hours less those 20 ms.
        clock.set(at(11, 0, 0, 0, 20));
        timer.tick();
        QVERIFY(midnight->isActive());
        QCOMPARE(midnight->interval(), 24 * 3600 * 1000 - 20);
    }

    void enablingAgainKeepsTheDayServed() {
        platform::FakeClock clock(at(10, 23, 0));
        MidnightTimer timer(clock);
        QSignalSpy spy(&timer, &MidnightTimer::newDay);
        timer.setEnabled(true);
        clock.set(at(11, 0, 0));
        // Enabling again after midnight must not mark the new day as already served, so the
        // following tick still fires.
        timer.setEnabled(true); // a second start-up step must not swallow the new day
        timer.tick();
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestMidnightTimer)
#include "tst_midnighttimer.moc"
