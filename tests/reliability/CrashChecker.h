#pragma once

#include "ContactTags.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// What one slot holds once its last operation is complete: a live contact version or a free slot,
// and the photo file of the slot (nothing when there is none).
struct SlotState {
    std::optional<ContactTag> record;
    std::optional<ContactTag> photo;
    bool operator==(const SlotState&) const = default;
};

// An operation the driver announced; `acknowledged` once it reported the file closed.
struct JournalEntry {
    std::string op; // "add", "upd" or "del"
    std::int32_t slot = 0;
    ContactTag tag;
    bool photo = false;
    bool acknowledged = false;
};

// The checker's knowledge of the program folder, kept apart from the store: what every slot must hold
// after the operations acknowledged so far. After a kill it reads the folder on its own and accepts for
// each slot only the state it knew, or for the one interrupted operation the state that operation makes.
class CrashModel {
public:
    explicit CrashModel(std::string folder);

    // Parses the driver's journal lines; false when a line makes no sense.
    static bool parseJournal(const QString& output, std::vector<JournalEntry>& entries);

    // Checks the folder against the model and the journal of the run just killed; returns the faults
    // found (empty when the folder is consistent) and takes what it found as the new model.
    QStringList checkAfterKill(const std::vector<JournalEntry>& journal);

    std::uint32_t nextNumber() const { return nextNumber_; }
    // Leftover temporary photo files of interrupted writes, as counted at the last check.
    int temporaryFiles() const { return temporaryFiles_; }

private:
    void checkSlot(const QByteArray& base, std::int32_t slot, const SlotState& before,
                   const std::optional<SlotState>& after, QStringList& faults);
    std::string folder_;
    std::map<std::int32_t, SlotState> slots_;
    std::int64_t slotCount_ = 0;
    std::uint32_t nextNumber_ = 1;
    int temporaryFiles_ = 0;
    QSet<QByteArray> tornSeen_;
};

// The state an operation leaves its slot in.
SlotState stateAfter(const JournalEntry& entry);

} // namespace reliability
