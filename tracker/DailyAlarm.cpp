#include "DailyAlarm.h"

#include "Clock.h"

#include <QDateTime>

#include <algorithm>

namespace tracker {

qint64 MsecsToNextMidnight(const QDateTime& now) {
    // Copied from `now` so the next midnight lies in the same time zone.
    QDateTime midnight = now;
    midnight.setDate(now.date().addDays(1));
    midnight.setTime(QTime(0, 0));
    return std::max<qint64>(now.msecsTo(midnight), 1000);
}

DailyAlarm::DailyAlarm(const platform::Clock& clock, QObject* parent, std::chrono::milliseconds checkInterval)
    : QObject(parent), clock_(clock), midnight_(this), check_(this) {
    midnight_.setObjectName(QStringLiteral("MidnightTimer"));
    midnight_.setSingleShot(true);
    midnight_.setTimerType(Qt::PreciseTimer);
    check_.setObjectName(QStringLiteral("DayCheckTimer"));
    // Very coarse: a whole-second timer the system may bundle with other wake-ups.
    check_.setTimerType(Qt::VeryCoarseTimer);
    check_.setInterval(checkInterval);
    connect(&midnight_, &QTimer::timeout, this, &DailyAlarm::Tick);
    connect(&check_, &QTimer::timeout, this, &DailyAlarm::Tick);
}

void DailyAlarm::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        midnight_.stop();
        check_.stop();
        return;
    }
    servedDate_ = clock_.Now().date();
    check_.start();
    AimAtMidnight();
}

void DailyAlarm::Tick() {
    if (!enabled_) {
        return;
    }
    const QDate today = clock_.Now().date();
    if (today != servedDate_) {
        servedDate_ = today;
        emit Alarm();
    }
    // The handler may have switched the alarm off.
    if (enabled_) {
        AimAtMidnight();
    }
}

void DailyAlarm::AimAtMidnight() {
    midnight_.start(static_cast<int>(MsecsToNextMidnight(clock_.Now())));
}

} // namespace tracker
