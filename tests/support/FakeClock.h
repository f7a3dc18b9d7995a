#pragma once

#include "Clock.h"

#include <QDateTime>

#include <utility>

namespace platform {

// A clock that stands where the test puts it.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    void set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
};

} // namespace platform
