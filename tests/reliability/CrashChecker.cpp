/*
 * Checks a contact store's folder after the writing process was killed, against a journal of
 * operations it began and had acknowledged. parseJournal turns the process output into
 * JournalEntry values. checkAfterKill applies the acknowledged entries to a per-slot model, then
 * reads the base file and each slot's photo and hands every slot to checkSlot, which also accepts
 * the after-state for the slot of the one unacknowledged operation. The model keeps slots_,
 * slotCount_, nextNumber_ and tornSeen_ between calls, so the state found after one kill is the
 * starting point for the next.
 */
#include "CrashChecker.h"

#include "PhotoFile.h"
#include "PhotoImporter.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <span>

namespace reliability {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encoding through the store's own encoder makes the comparisons byte-exact against what lies on
// disk.
QByteArray recordBytes(const contacts::ContactRecord& storedRecord) {
    const contacts::RecordImage bytes = contacts::encodeRecord(storedRecord);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString describe(const std::optional<ContactTag>& tag) {
    return tag ? QStringLiteral("c%1v%2").arg(tag->contact).arg(tag->version) : QStringLiteral("free/none");
}

// The record in a slot: free, a whole version, or nothing when the bytes are neither (a torn write).
std::optional<std::optional<ContactTag>> readSlotRecord(const QByteArray& slotBytes, std::int32_t slot) {
    if (slotBytes.size() != static_cast<qsizetype>(contacts::kRecordSize)) {
        return std::nullopt; // the file ends inside the slot: no whole record there
    }
    // A slot equal to the free record's bytes counts as free: the outer optional is set and the
    // inner one is empty.
    if (slotBytes == recordBytes(contacts::freeSlotRecord())) {
        return std::optional<ContactTag>();
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(slotBytes.constData());
    const auto tag = tagOfRecord(
        contacts::decodeRecord(std::span<const std::uint8_t, contacts::kRecordSize>(data, contacts::kRecordSize)));
    // Finding a tag is not enough: the whole slot must equal the record rebuilt from that tag for
    // this slot, so a half-written version that kept its name still counts as torn.
    if (!tag || slotBytes != recordBytes(taggedRecord(*tag, slot))) {
        return std::nullopt;
    }
    return std::optional<ContactTag>(tag);
}

// The photo of a slot: absent, a whole tagged picture, or nothing when the file is not a whole picture.
std::optional<std::optional<ContactTag>> readSlotPhoto(const std::string& path) {
    // No file is a whole state of its own, not a broken photo.
    if (!contacts::fileExists(path)) {
        return std::optional<ContactTag>();
    }
    // Whole means every pixel of the tagged picture and exactly the length its coder writes; header
    // fields such as the resolution depend on the writing process and are not compared.
    try {
        const picture::Picture found = picture::readPhotoFile(path);
        const auto tag = tagOfPhoto(found);
        // value_or gives a placeholder tag when none was read; the result is only used when a tag
        // was found.
        const picture::Picture expected = taggedPhoto(tag.value_or(ContactTag{}));
        // The expected image is converted to the decoded format so the pixel formats cannot differ
        // in the comparison; the length check catches a file cut short after content that still
        // decodes.
        if (tag && found.image == expected.image.convertToFormat(found.image.format()) &&
            fileBytes(QString::fromStdString(path)).size() == picture::encodePhoto(expected).size()) {
            return std::optional<ContactTag>(tag);
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

int countTemporaryFiles(const std::string& folder) {
    // Any file in the photos folder, hidden ones included, whose name is not digits followed by
    // .jpg counts as a temporary.
    static const QRegularExpression photoName(QStringLiteral("^[0-9]+\\.jpg$"));
    int count = 0;
    for (const QString& name :
         QDir(QString::fromStdString(contacts::photosPath(folder))).entryList(QDir::Files | QDir::Hidden)) {
        count += photoName.match(name).hasMatch() ? 0 : 1;
    }
    return count;
}

} // namespace

// A deletion leaves a free slot with no photo; any other operation leaves its tag in the record,
// and in the photo only when the entry says a photo was written.
SlotState stateAfter(const JournalEntry& entry) {
    if (entry.op == "del") {
        return SlotState{};
    }
    return SlotState{entry.tag, entry.photo ? std::optional(entry.tag) : std::nullopt};
}

CrashModel::CrashModel(std::string folder) : folder_(std::move(folder)) {}

// A line "B op slot contact version photo" opens an operation, "A" acknowledges the last one and
// "R" is skipped; any other line, or a B while the previous entry is unacknowledged, makes the
// journal invalid. E.g. "B op 4 12 3 1" then "A" gives an acknowledged entry for slot 4, tag
// c12v3, with a photo.
bool CrashModel::parseJournal(const QString& output, std::vector<JournalEntry>& entries) {
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words == QStringList{QStringLiteral("R")}) {
            continue;
        }
        if (words == QStringList{QStringLiteral("A")} && !entries.empty() && !entries.back().acknowledged) {
            entries.back().acknowledged = true;
            continue;
        }
        if (words.size() != 6 || words[0] != QLatin1String("B") || (!entries.empty() && !entries.back().acknowledged)) {
            return false;
        }
        entries.push_back(JournalEntry{words[1].toStdString(), words[2].toInt(),
                                       ContactTag{words[3].toUInt(), words[4].toUInt()}, words[5] == "1", false});
    }
    return true;
}

void CrashModel::checkSlot(const QByteArray& base, std::int32_t slot, const SlotState& before,
                           const std::optional<SlotState>& after, QStringList& faults) {
    // Slot 3, for example, starts at 3 × kRecordSize bytes.
    const qsizetype offset = static_cast<qsizetype>(slot) * static_cast<qsizetype>(contacts::kRecordSize);
    const auto record = readSlotRecord(base.mid(offset, contacts::kRecordSize), slot);
    const auto photo = readSlotPhoto(contacts::photoPath(folder_, slot));
    const QString where = QStringLiteral("slot %1: ").arg(slot);
    const QByteArray slotBytes = base.mid(offset, contacts::kRecordSize);
    // tornSeen_ keeps the bytes of every reported tear, so the same torn bytes are reported only
    // once across kills.
    if (!record && !tornSeen_.contains(slotBytes)) { // a tear is counted once, when it appears
        tornSeen_.insert(slotBytes);
        faults << where + QStringLiteral("record is neither free nor a whole version (torn)");
    } else if (*record != before.record && !(after && *record == after->record)) {
        faults << where + QStringLiteral("record %1, expected %2%3")
                              .arg(describe(*record), describe(before.record),
                                   after ? QStringLiteral(" or ") + describe(after->record) : QString());
    }
    if (!photo) {
        faults << where + QStringLiteral("photo file is not a whole picture");
    } else if (*photo && record && (!*record || (*record)->contact != (*photo)->contact)) {
        // A photo left over from an earlier fault is counted once, when it appears or lands on a new contact.
        if (*photo != before.photo || *record != before.record) {
            // Reported only when the photo or the record changed since the previous check.
            faults << where + QStringLiteral("photo %1 belongs to no live contact of the slot (record %2)")
                                  .arg(describe(*photo), describe(*record));
        }
    } else if (*photo != before.photo && (!after || (*photo && *photo != after->photo))) {
        // Otherwise the photo must be as before or, for the interrupted slot, as after; an absent
        // photo is also accepted there.
        faults << where + QStringLiteral("photo %1, expected %2").arg(describe(*photo), describe(before.photo));
    }
    // The model takes what was found, so the next check compares against it; a torn record keeps
    // the earlier record and a broken photo counts as none.
    slots_[slot] = SlotState{record.value_or(before.record), photo.value_or(std::nullopt)};
}

// Acknowledged entries are applied in order up to the first unacknowledged one, which becomes the
// pending operation.
QStringList CrashModel::checkAfterKill(const std::vector<JournalEntry>& journal) {
    QStringList faults;
    const JournalEntry* pending = nullptr;
    for (const JournalEntry& entry : journal) {
        // Raised above every contact and version number seen, the pending entry's included.
        nextNumber_ = std::max({nextNumber_, entry.tag.contact + 1, entry.tag.version + 1});
        if (!entry.acknowledged) {
            pending = &entry;
            break;
        }
        slots_[entry.slot] = stateAfter(entry);
        slotCount_ = std::max<std::int64_t>(slotCount_, entry.slot + 1);
    }
    const QByteArray base = fileBytes(QString::fromStdString(contacts::basePath(folder_)));
    const std::int64_t found = base.size() / static_cast<qsizetype>(contacts::kRecordSize);
    // Only a pending write to the slot just past the end may have added a slot: with 5 known slots
    // and a pending entry for slot 5, a file of 5 or 6 slots passes.
    const bool mayAppend = pending != nullptr && pending->slot == slotCount_;
    if (found != slotCount_ && !(mayAppend && found == slotCount_ + 1)) {
        faults << QStringLiteral("file holds %1 slots, expected %2").arg(found).arg(slotCount_);
    }
    for (std::int32_t slot = 0; slot < std::max(found, slotCount_); ++slot) {
        const bool interrupted = pending != nullptr && pending->slot == slot;
        const SlotState before = slots_[slot];
        checkSlot(base, slot, before, interrupted ? std::optional(stateAfter(*pending)) : std::nullopt, faults);
    }
    // Growth shown by the file is taken into the model, so an appended slot counts from now on.
    slotCount_ = std::max(found, slotCount_);
    temporaryFiles_ = countTemporaryFiles(folder_);
    return faults;
}

} // namespace reliability
