#pragma once

#include "EditorValues.h"
#include "TZapis.h"

namespace store {

// The record for the editor's fields: texts as typed in code page 1251 (cut to their capacities when
// encoded), the address lines joined and trimmed, the date as a whole day number (0, 30.12.1899, for
// an invalid date, which the date field never delivers). Nomer and Deleted are left for the writer.
// Raises contacts::Cp1251Error for a character the code page cannot hold.
contacts::TZapis ZapisFromValues(const editor::EditorValues& values);

// The editor's fields for a stored record. A date number that is no calendar date (not finite, or
// outside the years 1 to 9999) gives a null QDate.
editor::EditorValues ValuesFromZapis(const contacts::TZapis& zapis);

// 1251 bytes and Unicode text of the fields.
std::string ToBytes(const QString& text);
QString FromBytes(const std::string& bytes);

} // namespace store
