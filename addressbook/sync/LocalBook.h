#pragma once

#include "CardMerge.h"
#include "ContactDigest.h"
#include "ContactValues.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace davsync {

// A live contact of the book as a sync starts: its stored name, its fields and what it is now.
struct LocalContact {
    std::string fio; // as stored, code page 1251
    store::ContactValues values;
    ContactDigest digest;
};

// Every live contact of the book by slot, read in large chunks with the photo files beside them.
std::map<std::int32_t, LocalContact> scanBook(const std::string& folder);

// The contact in `slot` as an upload needs it, the photo as a card carries it (a stored bitmap becomes a
// JPEG), with its digest read at the same time; nothing when the slot holds no contact any more.
struct ReadContact {
    OurContact contact;
    std::string fio;
    ContactDigest digest;
};
std::optional<ReadContact> readForUpload(const std::string& folder, std::int32_t slot);

// The slot's photo file as stored, nothing without one.
std::optional<QByteArray> storedPhotoBytes(const std::string& folder, std::int32_t slot);

// Whether two contacts have the same texts and birth date: the photo and a kept damaged date aside.
bool sameValues(const store::ContactValues& a, const store::ContactValues& b);

// Whether the slot still holds a live contact of that stored name: looked at by a writer, it stays so.
bool slotHolds(const std::string& folder, std::int32_t slot, const std::string& fio);

} // namespace davsync
