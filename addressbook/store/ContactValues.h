#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstdint>
#include <optional>

namespace store {

// A stored birth date that the date field cannot hold as a date of its own: a number that is no
// calendar date at all (not finite, beyond the year 9999), or a day before the field's first one.
// The editor shows it without letting it pass for another date, and saving writes these very 8 bytes
// back until the user sets a date.
struct KeptDate {
    double number = 0.0; // DataRojd as stored, bit for bit
    QDate calendarDate;  // its calendar date when it has one (a year below 100), else null

    bool operator==(const KeptDate& other) const {
        // By bits: a NaN is kept as the very NaN that was stored.
        return std::bit_cast<std::uint64_t>(number) == std::bit_cast<std::uint64_t>(other.number) &&
               calendarDate == other.calendarDate;
    }
};

// The first day the date field shows as a date; its own lowest day stands for "no date".
inline QDate firstShownDate() {
    return QDate(100, 1, 2);
}

// A contact's fields as the user sees and types them in the entry editor (Unicode; the editor's fields
// only accept text that code page 1251 can hold).
struct ContactValues {
    QString fio;
    QString tel1;
    QString tel2;
    QString tel3;
    QString mail1;
    QString mail2;
    QString mail3;
    QStringList adrLines;
    // Null when the field holds no date the user could see or set.
    QDate dataRojd;
    // Set instead of dataRojd for a stored date the field cannot show; gone once the user sets a date.
    std::optional<KeptDate> keptDataRojd{};
};

} // namespace store
