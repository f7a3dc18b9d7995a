#include "ExportRun.h"

#include "ContactFile.h"
#include "CsvWriter.h"
#include "ErrorText.h"
#include "FileCalls.h"
#include "PhotoFile.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"
#include "RegularFileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>
#include <span>
#include <unordered_set>

namespace interchange {
namespace {

constexpr qint64 kMaxPhotoFileBytes = 64LL << 20;
constexpr qsizetype kBytesPerWrite = 1 << 20;

// The slots whose photo file "<slot>.jpg" is among the names, from one look at the photos' folder: a
// photo added meanwhile waits for the next export, as a contact added meanwhile does. Only the name the
// slot's photo has counts ("7.jpg", never "07.jpg").
std::unordered_set<std::int32_t> slotsWithPhoto(const QStringList& names) {
    std::unordered_set<std::int32_t> found;
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".jpg"))) {
            continue;
        }
        const QString stem = name.chopped(4);
        bool number = false;
        const int slot = stem.toInt(&number);
        if (number && QString::number(slot) == stem) {
            found.insert(slot);
        }
    }
    return found;
}

// The photo as a vCard carries it: a JPEG as stored, a bitmap encoded as JPEG once.
std::optional<QByteArray> photoForCard(const std::string& folder, std::int32_t slot,
                                       const std::unordered_set<std::int32_t>& photoSlots, QString& problem) {
    if (!photoSlots.contains(slot)) {
        return std::nullopt;
    }
    const std::string path = contacts::photoPath(folder, slot);
    try {
        const QByteArray bytes = picture::readRegularFile(path, kMaxPhotoFileBytes);
        if (bytes.startsWith("\xFF\xD8\xFF")) {
            return bytes;
        }
        picture::Picture picture = picture::readPhotoFile(path);
        picture.kind = picture::PictureKind::Jpeg;
        return picture::encodePhoto(picture);
    } catch (const std::exception& error) {
        problem = platform::errorText(error);
        return std::nullopt;
    }
}

// Appends one contact in the export's format to `out`.
class ContactWriter {
public:
    ContactWriter(const std::string& folder, ExportFormat format, const QDateTime& revised,
                  const std::unordered_set<std::int32_t>& photoSlots)
        : folder_(folder), format_(format), photoSlots_(photoSlots),
          cards_(format == ExportFormat::VCard4 ? VCardVersion::V4 : VCardVersion::V3, revised) {}

    void append(QByteArray& out, std::int32_t slot, const contacts::RecordView& record, ExportResult& result) {
        if (format_ == ExportFormat::Csv) {
            appendCsvRowOfRecord(out, record);
            return;
        }
        QString problem;
        const std::optional<QByteArray> jpeg = photoForCard(folder_, slot, photoSlots_, problem);
        if (!problem.isEmpty()) {
            result.photoProblems.append(
                QStringLiteral("%1: %2").arg(store::fromBytes(std::string(record.FIO)), problem));
        }
        cards_.append(out, slot, record, jpeg);
    }

private:
    const std::string& folder_;
    ExportFormat format_;
    const std::unordered_set<std::int32_t>& photoSlots_;
    VCardRecordWriter cards_;
};

// The slots to write with their records: the live ones in file order, read in large pieces, when no
// slots are given; else the given ones, each looked at as it stands now. A record seen is valid until
// the next one is asked for.
class RecordSource {
public:
    RecordSource(contacts::ContactFile& file, std::vector<std::int32_t> contactSlots)
        : file_(file), contactSlots_(std::move(contactSlots)), wholeBook_(contactSlots_.empty()) {
        if (wholeBook_) {
            file_.seek(0);
        }
    }

    // How far the export is, and where it ends: slots of the file for the whole book, else contacts.
    int total() const { return static_cast<int>(wholeBook_ ? file_.slotCount() : contactSlots_.size()); }
    int done() const { return static_cast<int>(wholeBook_ ? batchStart_ + static_cast<std::int64_t>(index_) : index_); }

    // The next live record and its slot, or false at the end.
    bool next(std::int32_t& slot, contacts::RecordView& record) {
        return wholeBook_ ? nextInFile(slot, record) : nextGiven(slot, record);
    }

private:
    static constexpr std::int64_t kSlotsPerRead = 2048;

    // Seen in the slots' bytes as read: decoding every field into strings would cost more than writing it.
    bool nextInFile(std::int32_t& slot, contacts::RecordView& record) {
        for (;;) {
            if (index_ == batchSlots_) {
                batchStart_ = file_.position();
                batchSlots_ = static_cast<std::size_t>(file_.readRawSlots(kSlotsPerRead, batch_));
                index_ = 0;
                if (batchSlots_ == 0) {
                    return false;
                }
            }
            const std::size_t at = index_++;
            const std::span<const std::uint8_t, contacts::kRecordSize> bytes(batch_.data() + at * contacts::kRecordSize,
                                                                             contacts::kRecordSize);
            if (contacts::decodeRecordDeleted(bytes) == 0) {
                slot = static_cast<std::int32_t>(batchStart_ + static_cast<std::int64_t>(at));
                record = contacts::viewRecord(bytes);
                return true;
            }
        }
    }

    bool nextGiven(std::int32_t& slot, contacts::RecordView& record) {
        while (index_ < contactSlots_.size()) {
            slot = contactSlots_[index_++];
            given_ = store::readRecord(file_, slot);
            if (given_.Deleted == 0) { // else freed by another copy of the program since the list was read
                record = contacts::viewRecord(given_);
                return true;
            }
        }
        return false;
    }

    contacts::ContactFile& file_;
    std::vector<std::int32_t> contactSlots_;
    bool wholeBook_;
    std::vector<std::uint8_t> batch_;
    std::size_t batchSlots_ = 0;
    std::int64_t batchStart_ = 0;
    std::size_t index_ = 0;
    contacts::ContactRecord given_;
};

void writeAll(const std::string& folder, QSaveFile& out, ExportFormat format, std::vector<std::int32_t> contactSlots,
              const QDateTime& revised, const std::function<void(int, int)>& progress, ExportResult& result) {
    contacts::ContactFile file(contacts::basePath(folder));
    RecordSource source(file, std::move(contactSlots));
    if (format == ExportFormat::Csv) {
        out.write(csvHeader());
    }
    const int total = source.total();
    // One look at the photos' folder instead of one per contact.
    const std::unordered_set<std::int32_t> photoSlots =
        format == ExportFormat::Csv
            ? std::unordered_set<std::int32_t>()
            : slotsWithPhoto(QDir(QString::fromStdString(contacts::photosPath(folder))).entryList(QDir::Files));
    ContactWriter writer(folder, format, revised, photoSlots);
    std::int32_t slot = 0;
    contacts::RecordView record;
    // Written in large pieces: a system call per contact would cost more than writing the contact.
    QByteArray pending;
    pending.reserve(kBytesPerWrite + kBytesPerWrite / 4);
    while (source.next(slot, record)) {
        writer.append(pending, slot, record, result);
        if (pending.size() >= kBytesPerWrite) {
            if (out.write(pending) < 0 || !out.flush()) {
                return;
            }
            // The disk takes each piece while the next one is made, so the sync at the end waits for
            // the last piece only, not for the whole file.
            contacts::startWriteback(out.handle());
            pending.truncate(0); // keeps the room, which clear() would give back
        }
        ++result.written;
        if (progress) {
            progress(source.done(), total);
        }
    }
    if (!pending.isEmpty() && out.write(pending) < 0) {
        return;
    }
    file.close();
}

} // namespace

std::optional<ExportFormat> formatForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard")) {
        return ExportFormat::VCard3;
    }
    if (suffix == QLatin1String("csv")) {
        return ExportFormat::Csv;
    }
    return std::nullopt;
}

ExportResult exportContacts(const std::string& folder, const QString& path, ExportFormat format,
                            const std::vector<std::int32_t>& contactSlots, const QDateTime& revised,
                            const std::function<void(int done, int total)>& progress) {
    ExportResult result;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        result.failure = out.errorString();
        return result;
    }
    try {
        writeAll(folder, out, format, contactSlots, revised, progress, result);
    } catch (const std::exception& error) {
        out.cancelWriting();
        result.failure = platform::errorText(error);
        result.written = 0;
        return result;
    }
    if (!out.commit()) {
        result.failure = out.errorString();
        result.written = 0;
    }
    return result;
}

} // namespace interchange
