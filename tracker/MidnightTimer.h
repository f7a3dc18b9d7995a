#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <chrono>

class QDateTime;

namespace platform {
class Clock;
}

namespace tracker {

// Milliseconds from `now` to the start of the next day in its time zone (the end of the gap where
// a daylight-saving change skips midnight), at least one second so a timer that fires a little early
// cannot spin.
qint64 msecsToNextMidnight(const QDateTime& now);

// Fires newDay() once at the beginning of each new day while it is on. A single-shot timer aims at
// the next midnight; since timers stand still while the computer sleeps, a coarse check also looks
// at the date now and then, so a night slept through (or a clock set forward) still brings the
// day's newDay() on the first check that sees the new date. When off it keeps no timer running.
class MidnightTimer : public QObject {
    Q_OBJECT
public:
    // Each check wakes the sleeping tracker; after a night slept through, newDay() may come this late.
    static constexpr std::chrono::minutes kDefaultCheckInterval{5};

    explicit MidnightTimer(const platform::Clock& clock, QObject* parent = nullptr,
                           std::chrono::milliseconds checkInterval = kDefaultCheckInterval);

    // Switching on takes today's date as already served; switching on again changes nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // One look at the clock: a date other than the one last served emits newDay().
    void tick();

signals:
    void newDay();

private:
    void aimAtMidnight();

    const platform::Clock& clock_;
    QTimer midnight_;
    QTimer check_;
    QDate servedDate_;
    bool enabled_ = false;
};

} // namespace tracker
