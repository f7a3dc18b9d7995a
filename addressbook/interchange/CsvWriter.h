#pragma once

#include "ContactRecord.h"
#include "ContactValues.h"

#include <QByteArray>

namespace interchange {

// The first bytes of the file: the UTF-8 byte order mark, by which spreadsheets know the encoding, and
// the header row with the report's column names (a number where the report has one column for three).
QByteArray csvHeader();

// One contact as a row by RFC 4180: comma-separated, a field quoted when it holds a comma, a quote or a
// line break (quotes doubled), CR LF at the end; the date as DD.MM.YYYY, empty without one.
QByteArray csvRow(const store::ContactValues& values);

// The same row for a stored record, made from its bytes: what csvRow gives for the record's values.
QByteArray csvRowOfRecord(const contacts::ContactRecord& record);

// The same row appended to `out`, from the record's fields as they stand in its slot.
void appendCsvRowOfRecord(QByteArray& out, const contacts::RecordView& record);

} // namespace interchange
