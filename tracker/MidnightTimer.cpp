#include "MidnightTimer.h"

#include "Clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace tracker {

namespace {

// The first instant of `date` in the time zone of `like`. Where a daylight-saving change skips
// midnight, 00:00 of that day does not exist and the day begins at the end of the gap.
QDateTime startOfDay(const QDate& date, const QDateTime& like) {
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return date.startOfDay(like.timeZone());
    case Qt::OffsetFromUTC:
        return date.startOfDay(Qt::OffsetFromUTC, like.offsetFromUtc());
    default:
        return date.startOfDay(like.timeSpec());
    }
}

} // namespace

qint64 msecsToNextMidnight(const QDateTime& now) {
    return std::max<qint64>(now.msecsTo(startOfDay(now.date().addDays(1), now)), 1000);
}

MidnightTimer::MidnightTimer(const platform::Clock& clock, QObject* parent, std::chrono::milliseconds checkInterval)
    : QObject(parent), clock_(clock), midnight_(this), check_(this) {
    midnight_.setObjectName(QStringLiteral("MidnightTimer"));
    midnight_.setSingleShot(true);
    midnight_.setTimerType(Qt::PreciseTimer);
    check_.setObjectName(QStringLiteral("DayCheckTimer"));
    // Very coarse: a whole-second timer the system may bundle with other wake-ups.
    check_.setTimerType(Qt::VeryCoarseTimer);
    check_.setInterval(checkInterval);
    connect(&midnight_, &QTimer::timeout, this, &MidnightTimer::tick);
    connect(&check_, &QTimer::timeout, this, &MidnightTimer::tick);
}

void MidnightTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        midnight_.stop();
        check_.stop();
        return;
    }
    servedDate_ = clock_.now().date();
    check_.start();
    aimAtMidnight();
}

void MidnightTimer::tick() {
    if (!enabled_) {
        return;
    }
    const QDate today = clock_.now().date();
    if (today != servedDate_) {
        servedDate_ = today;
        emit newDay();
    }
    // The handler may have switched the timer off.
    if (enabled_) {
        aimAtMidnight();
    }
}

void MidnightTimer::aimAtMidnight() {
    midnight_.start(static_cast<int>(msecsToNextMidnight(clock_.now())));
}

} // namespace tracker
