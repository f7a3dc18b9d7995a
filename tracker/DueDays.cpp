#include "DueDays.h"

#include "DateNumber.h"

namespace tracker {

// The day of year counts from 1 March, so 29 February is the last day and no other shifts with it.
DueDays::DueDays(int month, int day, int lookAhead)
    : firstDay_(contacts::dateNumberFromCivil({1, 1, 1})), lastDay_(contacts::dateNumberFromCivil({9999, 12, 31})) {
    for (unsigned dayOfYear = 0; dayOfYear < byDayOfYear_.size(); ++dayOfYear) {
        const unsigned fromMarch = (5 * dayOfYear + 2) / 153;
        const int dayOfMonth = static_cast<int>(dayOfYear - (153 * fromMarch + 2) / 5 + 1);
        const int monthOfYear = static_cast<int>(fromMarch < 10 ? fromMarch + 3 : fromMarch - 9);
        const int left = dayOfMonth - day;
        const bool due = monthOfYear == month && left >= 0 && left <= lookAhead;
        byDayOfYear_[dayOfYear] = static_cast<std::int8_t>(due ? left : -1);
    }
    markDueDaysOfEra();
}

// Years counted from 1 March, so a leap year's extra day is its last; a year is as long as the gap to
// the next year's first day.
void DueDays::markDueDaysOfEra() {
    for (std::uint32_t dayOfYear = 0; dayOfYear < byDayOfYear_.size(); ++dayOfYear) {
        if (byDayOfYear_[dayOfYear] < 0) {
            continue;
        }
        for (std::uint32_t yearOfEra = 0; yearOfEra < 400; ++yearOfEra) {
            const std::uint32_t first = firstDayOfYear(yearOfEra);
            const std::uint32_t next = yearOfEra == 399 ? kDaysPerEra : firstDayOfYear(yearOfEra + 1);
            if (first + dayOfYear < next) {
                const std::uint32_t ofEra = first + dayOfYear;
                dueInEra_[ofEra / 64] |= std::uint64_t{1} << (ofEra % 64);
            }
        }
    }
}

} // namespace tracker
