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
}

} // namespace tracker
