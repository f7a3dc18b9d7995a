#pragma once

#include "ContactRecord.h"
#include "ContactValues.h"
#include "Picture.h"
#include "RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace store {

// The five operations on the book in `folder` ("Base.dat" and the "Photos" files beside it). Each opens
// the file for itself and closes it at the end; the order of the steps decides what stays done when a
// step fails or the program is killed: the record first, the photo after it, so a photo never
// outlives its record and a record never points at another contact's photo. The caller's contact list
// is changed through a callback at the step where it must change. Every failed file step raises
// (contacts::IoError, picture errors) after the steps before it are done.

// True when the book's file is there to be read.
bool bookExists(const std::string& folder);

// Reads every live record in slot order. `starting` gets how many records to make room for once the file
// is open; `progress` and `listed` are readLiveRecords' own.
void loadList(const std::string& folder, const std::function<void(std::size_t expected)>& starting,
              const std::function<void(int percent)>& progress, const std::function<void(ListedRecord)>& listed);

// A stored contact as the editor shows it.
struct StoredContact {
    ContactValues values;
    std::optional<picture::Picture> photo;
};

// The contact in `slot` with its photo; nothing when the book has no file.
std::optional<StoredContact> readContact(const std::string& folder, std::int32_t slot);

// Writes `record` into the lowest free slot (or a new one), lists it through `listed` with that slot,
// then writes its photo. Returns the slot. When the book is synced (SyncLedger.h), the slot's old entry
// is first moved to the cards to delete on the server.
std::int32_t addContact(const std::string& folder, const contacts::ContactRecord& record,
                        const std::optional<picture::Picture>& photo,
                        const std::function<void(std::int32_t slot)>& listed);

// A contact waiting to be added with others.
struct NewContact {
    contacts::ContactRecord record;
    std::optional<picture::Picture> photo;
};

// addContact for many contacts as one writer: the free slots are looked for once, from the lowest, and
// the contacts that find none are appended with one write and one sync. `listed` gets each contact's
// index in `newContacts` and its slot once its record is written; the photos follow the records.
void addContacts(const std::string& folder, const std::vector<NewContact>& newContacts,
                 const std::function<void(std::size_t index, std::int32_t slot)>& listed);

// Changes the contact the list shows as `shown`. `relist` runs once the file is open, before the write;
// the photo is written or removed only when `photoChanged`. False, with nothing written, when the slot
// no longer holds that contact (another copy of the program changed it): the list is then out of date.
bool updateContact(const std::string& folder, const ListedRecord& shown, const contacts::ContactRecord& record,
                   const std::optional<picture::Picture>& photo, bool photoChanged,
                   const std::function<void()>& relist);

// Frees the slot of the contact the list shows as `shown`, moves its synced entry to the cards to delete
// on the server, runs `unlist`, then removes its photo. False, with nothing written, when the slot no
// longer holds that contact.
bool deleteContact(const std::string& folder, const ListedRecord& shown, const std::function<void()>& unlist);

} // namespace store
