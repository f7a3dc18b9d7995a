#pragma once

#include "ContactRecord.h"
#include "Cp1251.h"
#include "DateNumber.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

#include <vector>

// Small "Base.dat" files built in the tests from records.
namespace fixture {

inline double born(int year, int month, int day) {
    return contacts::dateNumberFromCivil({year, month, day});
}

inline contacts::ContactRecord contact(const QString& fio, double dataRojd, std::uint8_t deleted = 0) {
    contacts::ContactRecord record;
    record.FIO = contacts::toCp1251(fio.toStdU16String());
    record.DataRojd = dataRojd;
    record.Tel1 = "+7 495 000-00-00";
    record.Deleted = deleted;
    return record;
}

inline QByteArray encodedSlot(const contacts::ContactRecord& record) {
    const auto bytes = contacts::encodeRecord(record);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Writes the records one per slot, numbered by slot, followed by `tail` (a partial slot, stray bytes).
inline bool writeBase(const QString& path, std::vector<contacts::ContactRecord> records, const QByteArray& tail = {}) {
    QByteArray bytes;
    for (std::size_t slot = 0; slot < records.size(); ++slot) {
        records[slot].Nomer = static_cast<std::int32_t>(slot);
        bytes += encodedSlot(records[slot]);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes + tail) == bytes.size() + tail.size();
}

} // namespace fixture
