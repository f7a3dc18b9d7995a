#pragma once

#include <array>
#include <cstdint>

namespace tracker {

// Tells, for a stored birth date number, how many days are left until the birthday when it falls on
// today or one of the next `lookAhead` days of this month. The scan asks it once for every slot of the
// book, so it works on the number with integer arithmetic and a table made once per scan, never
// through a calendar object: the month and day are those contacts::civilFromDateNumber gives.
class DueDays {
public:
    DueDays(int month, int day, int lookAhead);

    // Days until the birthday, or -1 when it is not due or the number is no date.
    int daysLeft(double dateNumber) const {
        if (!(dateNumber > firstDay_ - 1.0 && dateNumber < lastDay_ + 1.0)) {
            return -1; // also NaN and the infinities
        }
        // Truncated toward zero, as the file's writers did; from here on the count is never negative.
        const auto days = static_cast<std::uint32_t>(static_cast<std::int64_t>(dateNumber) + kFromMarchOfYear0);
        const std::uint32_t ofEra = days % kDaysPerEra;
        // Nearly every date of a book is not due: one bit tells so, before the day of the year is worked out.
        if ((dueInEra_[ofEra / 64] >> (ofEra % 64) & 1U) == 0) {
            return -1;
        }
        const std::uint32_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
        return byDayOfYear_[ofEra - firstDayOfYear(yearOfEra)];
    }

private:
    // The day of the era on which a year of it (counted from 1 March) begins.
    static constexpr std::uint32_t firstDayOfYear(std::uint32_t yearOfEra) {
        return 365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100;
    }

    void markDueDaysOfEra();

    // Day 0 of the date numbers, 30 December 1899, counted from 1 March of year 0.
    static constexpr std::int64_t kFromMarchOfYear0 = 693899;
    static constexpr std::uint32_t kDaysPerEra = 146097;

    double firstDay_;
    double lastDay_;
    // By the day of a year that starts on 1 March: days left, or -1.
    std::array<std::int8_t, 366> byDayOfYear_{};
    // By the day of a 400-year era, which repeats the calendar: one bit set for each day that is due.
    std::array<std::uint64_t, (kDaysPerEra + 63) / 64> dueInEra_{};
};

} // namespace tracker
