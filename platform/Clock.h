#pragma once

#include <QDateTime>

#include <memory>

namespace platform {

// The time of day goes through here, so dates and midnight are testable.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

std::unique_ptr<Clock> createSystemClock();

} // namespace platform
