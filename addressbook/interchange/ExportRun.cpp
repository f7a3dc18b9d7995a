#include "ExportRun.h"

#include "ContactFile.h"
#include "CsvWriter.h"
#include "ErrorText.h"
#include "PhotoFile.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"
#include "RegularFileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <exception>

namespace interchange {
namespace {

constexpr qint64 kMaxPhotoFileBytes = 64LL << 20;
constexpr qsizetype kBytesPerWrite = 1 << 20;

// The photo as a vCard carries it: a JPEG as stored, a bitmap encoded as JPEG once.
std::optional<QByteArray> photoForCard(const std::string& folder, std::int32_t slot, const QSet<QString>& photoNames,
                                       QString& problem) {
    const std::string path = contacts::photoPath(folder, slot);
    if (!photoNames.contains(QString::number(slot) + QStringLiteral(".jpg"))) {
        return std::nullopt;
    }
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

QByteArray contactBytes(const std::string& folder, std::int32_t slot, const contacts::ContactRecord& record,
                        ExportFormat format, const QDateTime& revised, const QSet<QString>& photoNames,
                        ExportResult& result) {
    if (format == ExportFormat::Csv) {
        return csvRowOfRecord(record);
    }
    QString problem;
    const std::optional<QByteArray> jpeg = photoForCard(folder, slot, photoNames, problem);
    if (!problem.isEmpty()) {
        result.photoProblems.append(QStringLiteral("%1: %2").arg(store::fromBytes(record.FIO), problem));
    }
    return writeVCardOfRecord(slot, record, jpeg, format == ExportFormat::VCard4 ? VCardVersion::V4 : VCardVersion::V3,
                              revised);
}

// The slots to write with their records: the live ones in file order, read in large pieces, when no
// slots are given; else the given ones, each looked at as it stands now.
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
    bool next(std::int32_t& slot, contacts::ContactRecord& record) {
        return wholeBook_ ? nextInFile(slot, record) : nextGiven(slot, record);
    }

private:
    static constexpr std::int64_t kSlotsPerRead = 2048;

    bool nextInFile(std::int32_t& slot, contacts::ContactRecord& record) {
        for (;;) {
            if (index_ == batch_.size()) {
                batchStart_ = file_.position();
                batch_ = file_.readMany(kSlotsPerRead);
                index_ = 0;
                if (batch_.empty()) {
                    return false;
                }
            }
            const std::size_t at = index_++;
            if (batch_[at].Deleted == 0) {
                slot = static_cast<std::int32_t>(batchStart_ + static_cast<std::int64_t>(at));
                record = batch_[at];
                return true;
            }
        }
    }

    bool nextGiven(std::int32_t& slot, contacts::ContactRecord& record) {
        while (index_ < contactSlots_.size()) {
            slot = contactSlots_[index_++];
            record = store::readRecord(file_, slot);
            if (record.Deleted == 0) { // else freed by another copy of the program since the list was read
                return true;
            }
        }
        return false;
    }

    contacts::ContactFile& file_;
    std::vector<std::int32_t> contactSlots_;
    bool wholeBook_;
    std::vector<contacts::ContactRecord> batch_;
    std::int64_t batchStart_ = 0;
    std::size_t index_ = 0;
};

void writeAll(const std::string& folder, QSaveFile& out, ExportFormat format, std::vector<std::int32_t> contactSlots,
              const QDateTime& revised, const std::function<void(int, int)>& progress, ExportResult& result) {
    contacts::ContactFile file(contacts::basePath(folder));
    RecordSource source(file, std::move(contactSlots));
    if (format == ExportFormat::Csv) {
        out.write(csvHeader());
    }
    const int total = source.total();
    // One look at the photos' folder instead of one per contact; a photo added meanwhile waits for the
    // next export, as a contact added meanwhile does.
    const QStringList names = QDir(QString::fromStdString(contacts::photosPath(folder))).entryList(QDir::Files);
    const QSet<QString> photoNames(names.begin(), names.end());
    std::int32_t slot = 0;
    contacts::ContactRecord record;
    // Written in large pieces: a system call per contact would cost more than writing the contact.
    QByteArray pending;
    pending.reserve(kBytesPerWrite + kBytesPerWrite / 4);
    while (source.next(slot, record)) {
        pending += contactBytes(folder, slot, record, format, revised, photoNames, result);
        if (pending.size() >= kBytesPerWrite) {
            if (out.write(pending) < 0) {
                return;
            }
            pending.clear();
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
