#include "ContactStore.h"

#include "ContactFile.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "SyncLedger.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace store {
namespace {

// Room made for the list before reading: a file claiming more slots grows the list as it reads.
constexpr std::int64_t kMostSlotsReserved = 1'000'000;

// The names in a folder; none when it cannot be read (a removal then finds nothing either).
std::string photoFileName(const std::string& folder, std::int32_t slot) {
    return std::filesystem::path(contacts::photoPath(folder, slot)).filename();
}

std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.insert(entry->path().filename());
    }
    return names;
}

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

void addContacts(const std::string& folder, const std::vector<NewContact>& newContacts,
                 const std::function<void(std::size_t index, std::int32_t slot)>& listed) {
    if (newContacts.empty()) {
        return;
    }
    contacts::ContactFile file(contacts::basePath(folder));
    file.beginWriting();
    const std::vector<std::int64_t> freeSlots = findFreeSlots(file);
    std::vector<std::int32_t> slotOf(newContacts.size());
    const std::size_t intoFree = std::min(freeSlots.size(), newContacts.size());
    // As for one contact: the reused slots' old entries go before any record is written.
    changeLedgerAsWriter(folder, [&](SyncLedger& ledger) {
        for (std::size_t i = 0; i < intoFree; ++i) {
            ledger.forgetSlot(static_cast<std::int32_t>(freeSlots[i]));
        }
    });
    for (std::size_t i = 0; i < intoFree; ++i) {
        slotOf[i] = static_cast<std::int32_t>(freeSlots[i]);
        rewriteRecord(file, slotOf[i], newContacts[i].record);
        listed(i, slotOf[i]);
    }
    std::vector<contacts::RecordImage> appended;
    appended.reserve(newContacts.size() - intoFree);
    const std::int64_t firstAppended = file.slotCount();
    for (std::size_t i = intoFree; i < newContacts.size(); ++i) {
        slotOf[i] = static_cast<std::int32_t>(firstAppended + static_cast<std::int64_t>(i - intoFree));
        appended.push_back(contacts::encodeLiveRecord(newContacts[i].record, slotOf[i]));
    }
    if (!appended.empty()) {
        file.appendAll(appended);
        for (std::size_t i = intoFree; i < newContacts.size(); ++i) {
            listed(i, slotOf[i]);
        }
    }
    // Slots seldom have a photo left over from an earlier contact: looking once saves a removal per contact.
    const std::set<std::string> photoFiles = filesIn(contacts::photosPath(folder));
    for (std::size_t i = 0; i < newContacts.size(); ++i) {
        if (newContacts[i].photo || (!photoFiles.empty() && photoFiles.contains(photoFileName(folder, slotOf[i])))) {
            storePhoto(folder, slotOf[i], newContacts[i].photo);
        }
    }
    file.close();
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
