#include "RecordStore.h"

namespace store {
namespace {

// About 730 KB per read: large enough for sequential speed, small enough to keep memory flat.
constexpr std::int64_t kSlotsPerRead = 1024;

int Percent(std::int64_t done, std::int64_t slots) {
    return slots > 0 ? static_cast<int>(done * 100 / slots) : 100;
}

} // namespace

void ReadLiveRecords(contacts::ContactFile& file, const std::function<void(int percent)>& progress,
                     const std::function<void(ListedRecord record)>& live) {
    std::int64_t done = 0;
    std::int64_t slot = file.Position();
    while (!file.AtEnd()) {
        const std::vector<contacts::TZapis> chunk = file.ReadMany(kSlotsPerRead);
        // The file may grow or shrink under another program, so the total is asked once per chunk.
        const std::int64_t slots = file.SlotCount();
        for (const contacts::TZapis& zapis : chunk) {
            ++done;
            progress(Percent(done, slots));
            if (zapis.Deleted == 0) {
                live(ListedRecord{zapis.FIO, static_cast<std::int32_t>(slot)});
            }
            ++slot;
        }
    }
}

std::int64_t FindFreeSlot(contacts::ContactFile& file) {
    file.Seek(0);
    std::int64_t slot = 0;
    while (!file.AtEnd()) {
        for (const contacts::TZapis& zapis : file.ReadMany(kSlotsPerRead)) {
            if (zapis.Deleted == 1) {
                return slot;
            }
            ++slot;
        }
    }
    return -1;
}

std::int32_t WriteNewRecord(contacts::ContactFile& file, contacts::TZapis zapis) {
    std::int64_t slot = FindFreeSlot(file);
    if (slot < 0) {
        slot = file.SlotCount();
    }
    RewriteRecord(file, static_cast<std::int32_t>(slot), std::move(zapis));
    return static_cast<std::int32_t>(slot);
}

contacts::TZapis ReadRecord(contacts::ContactFile& file, std::int32_t slot) {
    file.Seek(slot);
    return file.Read();
}

void RewriteRecord(contacts::ContactFile& file, std::int32_t slot, contacts::TZapis zapis) {
    zapis.Nomer = slot;
    zapis.Deleted = 0;
    file.Seek(slot);
    file.Write(zapis);
}

void FreeRecord(contacts::ContactFile& file, std::int32_t slot) {
    file.Seek(slot);
    file.Write(contacts::FreeZapis());
}

} // namespace store
