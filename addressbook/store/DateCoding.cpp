/*
 * Converts a birth date between the stored day number and the editor's QDate, with a quiet NaN
 * standing for no date.
 */
#include "DateCoding.h"

#include "DateNumber.h"

#include <limits>
#include <tuple>

namespace store {

double noDateNumber() {
    return std::numeric_limits<double>::quiet_NaN();
}

FieldDate fieldDateFromNumber(double number) {
    const std::optional<contacts::CivilDate> civil = contacts::civilFromDateNumber(number);
    const QDate date = civil ? QDate(civil->year, civil->month, civil->day) : QDate();
    // For example, a number whose civil date falls before 2 January 100 gives a null field date,
    // plus a KeptDate holding the number and that civil date.
    if (date.isValid() && date >= store::firstShownDate()) {
        return FieldDate{date, std::nullopt};
    }
    // A number with no civil date is kept with a null calendarDate.
    return FieldDate{QDate(), store::KeptDate{number, date}};
}

std::optional<contacts::CivilDate> shownCivilDate(double number) {
    const std::optional<contacts::CivilDate> civil = contacts::civilFromDateNumber(number);
    // Every day of years 1 to 9999 is a valid QDate, so the first shown day is all that is left to compare.
    static const contacts::CivilDate first{firstShownDate().year(), firstShownDate().month(), firstShownDate().day()};
    // std::tie compares the fields in order: year first, then month, then day.
    if (!civil || std::tie(civil->year, civil->month, civil->day) < std::tie(first.year, first.month, first.day)) {
        return std::nullopt;
    }
    return civil;
}

double numberFromFieldDate(const QDate& date, const std::optional<store::KeptDate>& kept) {
    if (date.isValid()) {
        return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
    }
    // A null date with nothing kept is stored as the quiet NaN.
    return kept ? kept->number : noDateNumber();
}

} // namespace store
