/*
 * Builds and inspects Base.dat directly. Records are encoded with the program's own encodeRecord
 * and laid end to end, one fixed-size slot each, so slot n starts at n times kRecordSize. The read
 * helpers open the file each time and show its bytes as they stand.
 */
#include "BookFixture.h"

#include "Cp1251.h"

#include <QFileInfo>

#include <span>

namespace fixture {

contacts::ContactRecord live(const QString& fio, std::int32_t nomer) {
    contacts::ContactRecord record;
    record.FIO = cp1251(fio);
    record.Nomer = nomer;
    record.DataRojd = 31213.0;
    return record;
}

std::string cp1251(const QString& text) {
    return contacts::toCp1251(text.toStdU16String());
}

void writeBase(const QString& path, const std::vector<contacts::ContactRecord>& records, int tail) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write the fixture %s", qPrintable(path));
    }
    for (const contacts::ContactRecord& record : records) {
        const contacts::RecordImage bytes = contacts::encodeRecord(record);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    // tail bytes of 0x7f follow the records to make a partial last slot; the default tail of 0
    // writes nothing.
    file.write(QByteArray(tail, '\x7f'));
}

QByteArray SlotBytes(const QString& path, int slot) {
    QFile file(path);
    // The offset is computed in 64 bits. A missing file or a failed seek gives an empty array, and
    // a slot past the end reads short.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(slot) * qint64(contacts::kRecordSize))) {
        return {};
    }
    return file.read(contacts::kRecordSize);
}

contacts::ContactRecord slotRecord(const QString& path, int slot) {
    const QByteArray bytes = SlotBytes(path, slot);
    // A short read ends the whole run through qFatal rather than decoding part of a slot.
    if (bytes.size() != static_cast<qsizetype>(contacts::kRecordSize)) {
        qFatal("slot %d is missing in %s", slot, qPrintable(path));
    }
    return contacts::decodeRecord(std::span<const std::uint8_t, contacts::kRecordSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), contacts::kRecordSize));
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace fixture
