#include "ContactStore.h"

#include "ContactFile.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "SyncLedger.h"

#include <algorithm>

namespace store {
namespace {

// Room made for the list before reading: a file claiming more slots grows the list as it reads.
constexpr std::int64_t kMostSlotsReserved = 1'000'000;

} // namespace

bool bookExists(const std::string& folder) {
    return contacts::fileExists(contacts::basePath(folder));
}

void loadList(const std::string& folder, const std::function<void(std::size_t expected)>& starting,
              const std::function<void(int percent)>& progress, const std::function<void(ListedRecord)>& listed) {
    contacts::ContactFile file(contacts::basePath(folder));
    // Every slot is a contact in most books; a hostile length only costs what reading it would.
    starting(static_cast<std::size_t>(std::min<std::int64_t>(file.slotCount(), kMostSlotsReserved)));
    readLiveRecords(file, progress, listed);
    file.close();
}

std::optional<StoredContact> readContact(const std::string& folder, std::int32_t slot) {
    if (!bookExists(folder)) {
        return std::nullopt;
    }
    contacts::ContactFile file(contacts::basePath(folder));
    StoredContact contact{valuesFromRecord(readRecord(file, slot)), loadPhoto(folder, slot)};
    file.close();
    return contact;
}

std::int32_t addContact(const std::string& folder, const contacts::ContactRecord& record,
                        const std::optional<picture::Picture>& photo,
                        const std::function<void(std::int32_t slot)>& listed) {
    contacts::ContactFile file(contacts::basePath(folder));
    const std::int32_t slot = chooseNewSlot(file);
    // Before the record: a kill between the two steps must leave the new contact unknown to the sync,
    // never taken for the contact the slot held before.
    changeLedgerAsWriter(folder, [slot](SyncLedger& ledger) { ledger.forgetSlot(slot); });
    rewriteRecord(file, slot, record);
    listed(slot);
    storePhoto(folder, slot, photo);
    file.close();
    return slot;
}

bool updateContact(const std::string& folder, const ListedRecord& shown, const contacts::ContactRecord& record,
                   const std::optional<picture::Picture>& photo, bool photoChanged,
                   const std::function<void()>& relist) {
    contacts::ContactFile file(contacts::basePath(folder));
    relist();
    try {
        rewriteListedRecord(file, shown, record);
    } catch (const RecordChanged&) {
        file.close();
        return false;
    }
    storeEditedPhoto(folder, shown.slot, photo, photoChanged);
    file.close();
    return true;
}

bool deleteContact(const std::string& folder, const ListedRecord& shown, const std::function<void()>& unlist) {
    contacts::ContactFile file(contacts::basePath(folder));
    try {
        freeListedRecord(file, shown);
    } catch (const RecordChanged&) {
        file.close();
        return false;
    }
    // A kill before this leaves the synced entry on a free slot, which the sync also reads as a delete.
    changeLedgerAsWriter(folder, [&shown](SyncLedger& ledger) { ledger.forgetSlot(shown.slot); });
    unlist();
    removePhoto(folder, shown.slot);
    file.close();
    return true;
}

} // namespace store
