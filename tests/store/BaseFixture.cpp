/*
 * Builds store fixtures: names in CP1251, whole base files written record by record with an
 * optional partial trailing slot, and single fixed-size slots read back and decoded. Reading a
 * slot that is missing or cut short aborts the test run with qFatal.
 */
#include "BaseFixture.h"

#include "Cp1251.h"

#include <QFileInfo>

#include <span>

namespace fixture {

// Builds a record with the given name in CP1251, the given number and a fixed DataRojd; other
// fields keep their defaults.
contacts::TZapis live(const QString& fio, std::int32_t nomer) {
    contacts::TZapis zapis;
    zapis.FIO = cp1251(fio);
    zapis.Nomer = nomer;
    zapis.DataRojd = 31213.0;
    return zapis;
}

std::string cp1251(const QString& text) {
    return contacts::toCp1251(text.toStdU16String());
}

void writeBase(const QString& path, const std::vector<contacts::TZapis>& records, int tail) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write the fixture %s", qPrintable(path));
    }
    for (const contacts::TZapis& zapis : records) {
        const contacts::ZapisBytes bytes = contacts::encodeZapis(zapis);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    // Appends tail bytes of 0x7f after the records; a tail shorter than a record leaves a partial
    // slot at the end.
    file.write(QByteArray(tail, '\x7f'));
}

QByteArray SlotBytes(const QString& path, int slot) {
    QFile file(path);
    // Slot n starts at n times kZapisSize bytes; an open or seek failure gives an empty array, and
    // a read near the end can return fewer bytes.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(slot) * qint64(contacts::kZapisSize))) {
        return {};
    }
    return file.read(contacts::kZapisSize);
}

contacts::TZapis slotRecord(const QString& path, int slot) {
    const QByteArray bytes = SlotBytes(path, slot);
    // A partial or missing slot is fatal rather than being decoded from short data.
    if (bytes.size() != static_cast<qsizetype>(contacts::kZapisSize)) {
        qFatal("slot %d is missing in %s", slot, qPrintable(path));
    }
    return contacts::decodeZapis(std::span<const std::uint8_t, contacts::kZapisSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), contacts::kZapisSize));
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace fixture
