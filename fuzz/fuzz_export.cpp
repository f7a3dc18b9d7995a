// A slot of any bytes, as a book's file may hold: the CSV row and the vCard an export writes straight from
// the slot's bytes must be those written from the record's values (the way of the editor's fields).

#include "FuzzSupport.h"

#include "ContactRecord.h"
#include "CsvWriter.h"
#include "RecordValues.h"
#include "VCardWriter.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    contacts::RecordImage slot{};
    std::memcpy(slot.data(), data, std::min(size, slot.size()));
    const contacts::ContactRecord record = contacts::decodeRecord(slot);
    const store::ContactValues values = store::valuesFromRecord(record);
    if (interchange::csvRowOfRecord(record) != interchange::csvRow(values)) {
        std::abort();
    }
    const QDateTime revised(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    for (const auto version : {interchange::VCardVersion::V3, interchange::VCardVersion::V4}) {
        const interchange::ExportedContact contact{7, values, std::nullopt};
        if (interchange::writeVCardOfRecord(7, record, std::nullopt, version, revised) !=
            interchange::writeVCard(contact, version, revised)) {
            std::abort();
        }
    }
    return 0;
}
