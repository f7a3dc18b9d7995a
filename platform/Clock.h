#pragma once

#include <QDateTime>

#include <memory>

namespace platform {

// The time of day goes through here, so dates and midnight are testable.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

std::unique_ptr<Clock> CreateSystemClock();

// A clock that stands where the test puts it.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
};

} // namespace platform
