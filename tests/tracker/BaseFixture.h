#pragma once

#include "Cp1251.h"
#include "DateNumber.h"
#include "TZapis.h"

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

inline contacts::TZapis contact(const QString& fio, double dataRojd, std::uint8_t deleted = 0) {
    contacts::TZapis zapis;
    zapis.FIO = contacts::toCp1251(fio.toStdU16String());
    zapis.DataRojd = dataRojd;
    zapis.Tel1 = "+7 495 000-00-00";
    zapis.Deleted = deleted;
    return zapis;
}

inline QByteArray encodedSlot(const contacts::TZapis& zapis) {
    const auto bytes = contacts::encodeZapis(zapis);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Writes the records one per slot, numbered by slot, followed by `tail` (a partial slot, stray bytes).
inline bool writeBase(const QString& path, std::vector<contacts::TZapis> records, const QByteArray& tail = {}) {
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
