#pragma once

#include "ContactValues.h"
#include "VCardParser.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace interchange {

// A field of a card that the book could not take, and why; both Russian, for the import's summary.
struct FieldNote {
    QString field;
    QString reason;
};

// What the import makes of one card. Every text in `values` fits its place in the record and code
// page 1251 can hold it: a value that does not is left out and named in `notes`, never cut or replaced.
struct CardContact {
    QString name;                    // the name the summary knows the card by (its FN or N; may be empty)
    store::ContactValues values;     // a null dataRojd stands for "no date"
    std::optional<QByteArray> photo; // the picture file's bytes, not yet decoded
    bool skipped = false;            // true when the card cannot be stored at all (its name does not fit)
    QList<FieldNote> notes;
};

CardContact contactFromCard(const VCard& card);

// One of the three places of a kind (e-mail, phone) and the property that fills it.
struct PlacedValue {
    const VCardProperty* property = nullptr;
    QString value;
};

// The properties of that name (EMAIL, TEL) the book's three places take, preferred ones first, with the
// values stored from them; properties not read or not storable are not among them.
QList<PlacedValue> placedValues(const VCard& card, const QString& propertyName);

// The ADR property the book's address is taken from, or nullptr.
const VCardProperty* placedAddress(const VCard& card);

// A birthday as the versions of vCard write it: "1985-06-15", "19850615", with a time of day after
// "T", "--0615" or "--06-15" without a year. A year of 1604 with X-APPLE-OMIT-YEAR means no year.
struct Birthday {
    QDate date;               // valid for a whole date
    bool withoutYear = false; // month and day given, no year
};
std::optional<Birthday> parseBirthday(const QString& value, bool yearOmittedMarker = false);

} // namespace interchange
