#include "DateNumber.h"

#include <cstdint>

namespace contacts {
namespace {

// Days from 1 March of year 0 to 1 January 1970.
constexpr std::int64_t kMarchOfYear0 = 719468;

// Howard Hinnant's days-from-civil, counted from 1970-01-01.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - kMarchOfYear0;
}

// Howard Hinnant's civil-from-days for days counted from 1 March of year 0, never negative: from there on
// every step fits in 32 unsigned bits, which a whole book's export asks for at every contact.
CivilDate civilFromDaysSinceMarch0(std::uint32_t days) {
    const std::uint32_t era = days / 146097;
    const std::uint32_t doe = days - era * 146097;
    const std::uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint32_t mp = (5 * doy + 2) / 153;
    const std::uint32_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::uint32_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::uint32_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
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
    // The day is the integer part, truncated toward zero as the file's writers did: a number that
    // truncates to a day of years 1 to 9999 lies strictly between the days just outside them. The
    // comparison also turns away NaN and the infinities.
    if (!(dateNumber > static_cast<double>(kFirstDay - 1) && dateNumber < static_cast<double>(kLastDay + 1))) {
        return std::nullopt;
    }
    const std::int64_t day = static_cast<std::int64_t>(dateNumber);
    return civilFromDaysSinceMarch0(static_cast<std::uint32_t>(day + kEpochOffset + kMarchOfYear0));
}

} // namespace contacts
