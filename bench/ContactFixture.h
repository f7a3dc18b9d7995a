#pragma once

#include "ContactRecord.h"

#include <QDate>

#include <string>
#include <vector>

namespace bench {

// How the generated book looks: `liveContacts` contacts, and every tenth slot free when `withFreeSlots`
// (so 10 % of the slots are free). Every `birthdayTodayEvery`-th contact is born on `today`'s month and
// day, and as many again in each of the next five days, so the tracker has something to announce.
struct BookShape {
    int liveContacts = 100000;
    bool withFreeSlots = true;
    QDate today = QDate::currentDate();
    int birthdayTodayEvery = 500;
};

// The slots of the book in file order; free slots hold the free record. Always the same for one shape.
std::vector<contacts::ContactRecord> makeBook(const BookShape& shape);

// Writes the slots as "Base.dat" content, replacing any file at `path`.
void writeBaseFile(const std::string& path, const std::vector<contacts::ContactRecord>& book);

} // namespace bench
