#include "DateCoding.h"

#include "DateNumber.h"

#include <limits>

namespace store {

double NoDateNumber() {
    return std::numeric_limits<double>::quiet_NaN();
}

FieldDate FieldDateFromNumber(double number) {
    const std::optional<contacts::CivilDate> civil = contacts::CivilFromDateNumber(number);
    const QDate date = civil ? QDate(civil->year, civil->month, civil->day) : QDate();
    if (date.isValid() && date >= editor::FirstShownDate()) {
        return FieldDate{date, std::nullopt};
    }
    return FieldDate{QDate(), editor::KeptDate{number, date}};
}

double NumberFromFieldDate(const QDate& date, const std::optional<editor::KeptDate>& kept) {
    if (date.isValid()) {
        return contacts::DateNumberFromCivil({date.year(), date.month(), date.day()});
    }
    return kept ? kept->number : NoDateNumber();
}

} // namespace store
