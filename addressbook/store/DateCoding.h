#pragma once

#include "ContactValues.h"
#include "DateNumber.h"

#include <QDate>

#include <optional>

namespace store {

// The birth date between the stored DataRojd and the editor's date field. A stored number the field
// cannot show as a date of its own is kept, never turned into some other date: the editor shows it as
// unknown (or as text) and saving writes the same 8 bytes back until the user sets a date.

// The number stored for a contact without a birth date: a quiet NaN, which every reader of the file
// takes for no date (the list, the reports and the birthday scan look only at calendar dates).
double noDateNumber();

struct FieldDate {
    QDate date; // what the field shows; null when `kept` holds the date
    std::optional<store::KeptDate> kept;
};

// A whole calendar date from the field's first shown day on is a date; anything else is kept.
FieldDate fieldDateFromNumber(double number);

// The calendar date of fieldDateFromNumber(number).date, none when that is null, found without building a
// QDate: an export asks it of every contact, and QDate's calendar arithmetic cost a fifth of a CSV row.
std::optional<contacts::CivilDate> shownCivilDate(double number);

// The number to store: the date's day number, else the kept number, else no date.
double numberFromFieldDate(const QDate& date, const std::optional<store::KeptDate>& kept);

} // namespace store
