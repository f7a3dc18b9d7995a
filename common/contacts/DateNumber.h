#pragma once

#include <optional>

namespace contacts {

struct CivilDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    bool operator==(const CivilDate&) const = default;
};

// Days since 30 December 1899 (day 0); earlier dates are negative.
double dateNumberFromCivil(const CivilDate& date);

// The calendar date of a stored date number; its fraction (a time of day) is ignored.
// A value that is not finite or lies outside years 1..9999 is no date.
std::optional<CivilDate> civilFromDateNumber(double dateNumber);

} // namespace contacts
