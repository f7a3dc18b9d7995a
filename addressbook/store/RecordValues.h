#pragma once

#include "ContactRecord.h"
#include "ContactValues.h"
#include "Cp1251.h"

#include <QString>

namespace store {

// A character that code page 1251 cannot hold, in a field the user knows by its caption. Still a
// Cp1251Error for code that only asks whether a text fits; its text is the Russian message to show.
class FieldCharacterError : public contacts::Cp1251Error {
public:
    FieldCharacterError(std::size_t position, const QString& field, const QString& character);
    const char* what() const noexcept override;
    const QString& field() const { return field_; }

private:
    QString field_;
    std::string message_;
};

// The record for the editor's fields: texts as typed in code page 1251 (cut to their capacities when
// encoded), the address lines joined and trimmed, the date by DateCoding (a kept stored date goes back
// unchanged). Nomer and Deleted are left for the writer.
// Raises FieldCharacterError for a character the code page cannot hold.
contacts::ContactRecord recordFromValues(const store::ContactValues& values);

// The editor's fields for a stored record. A stored date the date field cannot show comes as
// keptDataRojd with a null dataRojd.
store::ContactValues valuesFromRecord(const contacts::ContactRecord& storedRecord);

// 1251 bytes and Unicode text of the fields.
std::string toBytes(const QString& text);
QString fromBytes(const std::string& bytes);

} // namespace store
