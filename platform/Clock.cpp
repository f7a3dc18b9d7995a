/*
 * Gives the real clock: each call answers with the system's current local date and time.
 */
#include "Clock.h"

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

std::unique_ptr<Clock> createSystemClock() {
    return std::make_unique<SystemClock>();
}

} // namespace platform
