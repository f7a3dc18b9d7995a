#include "ContactStore.h"

#include "ContactFile.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordValues.h"

#include <algorithm>

namespace store {
namespace {

// Room made for the list before reading: a file claiming more slots grows the list as it reads.
constexpr std::int64_t kMostSlotsReserved = 1'000'000;

} // namespace

bool bookExists(const std::string& folder) {
    return contacts::FileExists(contacts::BasePath(folder));
}

void loadList(const std::string& folder, const std::function<void(std::size_t expected)>& starting,
              const std::function<void(int percent)>& progress, const std::function<void(ListedRecord)>& listed) {
    contacts::ContactFile file(contacts::BasePath(folder));
    // Every slot is a contact in most books; a hostile length only costs what reading it would.
    starting(static_cast<std::size_t>(std::min<std::int64_t>(file.SlotCount(), kMostSlotsReserved)));
    readLiveRecords(file, progress, listed);
    file.Close();
}

std::optional<StoredContact> readContact(const std::string& folder, std::int32_t slot) {
    if (!bookExists(folder)) {
        return std::nullopt;
    }
    contacts::ContactFile file(contacts::BasePath(folder));
    StoredContact contact{valuesFromRecord(readRecord(file, slot)), loadPhoto(folder, slot)};
    file.Close();
    return contact;
}

std::int32_t addContact(const std::string& folder, const contacts::TZapis& record,
                        const std::optional<picture::Picture>& photo,
                        const std::function<void(std::int32_t slot)>& listed) {
    contacts::ContactFile file(contacts::BasePath(folder));
    const std::int32_t slot = writeNewRecord(file, record);
    listed(slot);
    storePhoto(folder, slot, photo);
    file.Close();
    return slot;
}

bool updateContact(const std::string& folder, const ListedRecord& shown, const contacts::TZapis& record,
                   const std::optional<picture::Picture>& photo, bool photoChanged,
                   const std::function<void()>& relist) {
    contacts::ContactFile file(contacts::BasePath(folder));
    relist();
    try {
        rewriteListedRecord(file, shown, record);
    } catch (const RecordChanged&) {
        file.Close();
        return false;
    }
    storeEditedPhoto(folder, shown.slot, photo, photoChanged);
    file.Close();
    return true;
}

bool deleteContact(const std::string& folder, const ListedRecord& shown, const std::function<void()>& unlist) {
    contacts::ContactFile file(contacts::BasePath(folder));
    try {
        freeListedRecord(file, shown);
    } catch (const RecordChanged&) {
        file.Close();
        return false;
    }
    unlist();
    removePhoto(folder, shown.slot);
    file.Close();
    return true;
}

} // namespace store
