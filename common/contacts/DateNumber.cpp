#include "DateNumber.h"

#include <cmath>
#include <cstdint>

namespace contacts {
namespace {

// Howard Hinnant's days-from-civil, counted from 1970-01-01.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Compile-time constants: other files' static initialisers may convert dates before this file's run.
constexpr std::int64_t kEpochOffset = daysFromCivil(1899, 12, 30);
constexpr std::int64_t kFirstDay = daysFromCivil(1, 1, 1) - kEpochOffset;
constexpr std::int64_t kLastDay = daysFromCivil(9999, 12, 31) - kEpochOffset;
static_assert(daysFromCivil(2000, 1, 1) - kEpochOffset == 36526);

} // namespace

double dateNumberFromCivil(const CivilDate& date) {
    return static_cast<double>(
        daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) - kEpochOffset);
}

std::optional<CivilDate> civilFromDateNumber(double dateNumber) {
    if (!std::isfinite(dateNumber)) {
        return std::nullopt;
    }
    // The day is the integer part, truncated toward zero as the file's writers did.
    const double day = std::trunc(dateNumber);
    if (day < static_cast<double>(kFirstDay) || day > static_cast<double>(kLastDay)) {
        return std::nullopt;
    }
    return civilFromDays(static_cast<std::int64_t>(day) + kEpochOffset);
}

} // namespace contacts
