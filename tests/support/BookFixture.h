#pragma once

#include "ContactRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace fixture {

// A live record as the program writes it; the name is stored in 1251.
contacts::ContactRecord live(const QString& fio, std::int32_t nomer);

std::string cp1251(const QString& text);

// Base.dat made of these records, followed by `tail` bytes of a partial slot.
void writeBase(const QString& path, const std::vector<contacts::ContactRecord>& records, int tail = 0);

// The 728 bytes of one slot as they stand in the file now.
QByteArray SlotBytes(const QString& path, int slot);

// The record in one slot as it stands in the file now.
contacts::ContactRecord slotRecord(const QString& path, int slot);

qint64 fileSize(const QString& path);

} // namespace fixture
