#include "DateCoding.h"

#include "DateNumber.h"

#include <limits>

namespace store {

double noDateNumber() {
    return std::numeric_limits<double>::quiet_NaN();
}

FieldDate fieldDateFromNumber(double number) {
    const std::optional<contacts::CivilDate> civil = contacts::civilFromDateNumber(number);
    const QDate date = civil ? QDate(civil->year, civil->month, civil->day) : QDate();
    if (date.isValid() && date >= store::firstShownDate()) {
        return FieldDate{date, std::nullopt};
    }
    return FieldDate{QDate(), store::KeptDate{number, date}};
}

double numberFromFieldDate(const QDate& date, const std::optional<store::KeptDate>& kept) {
    if (date.isValid()) {
        return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
    }
    return kept ? kept->number : noDateNumber();
}

} // namespace store
