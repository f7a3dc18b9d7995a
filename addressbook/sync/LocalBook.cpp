/*
 * Reads the local contact book, a file of fixed-size record slots, together with each slot's photo
 * file, for the sync. scanBook reads the whole file in chunks and keeps each live record with its
 * decoded values and a digest of the record and photo bytes. readForUpload and slotHolds look at a
 * single slot, and each call opens the book file anew. A record counts as a contact only when it
 * has full size and its deleted byte is zero.
 */
#include "LocalBook.h"

#include "ContactFile.h"
#include "PhotoFile.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"
#include "RegularFileRead.h"

#include <exception>
#include <span>
#include <vector>

namespace davsync {
namespace {

// The number of records asked of readRawSlots per call in scanBook.
constexpr std::int64_t kSlotsPerRead = 1024;
// 64 << 20 bytes, that is 64 MiB, is the limit passed to readRegularFile for a photo file.
constexpr qint64 kMaxPhotoBytes = 64LL << 20;

// A JPEG file goes as it is; a stored bitmap is encoded once, as the export does.
std::optional<QByteArray> photoForCard(const std::string& folder, std::int32_t slot,
                                       const std::optional<QByteArray>& bytes) {
    // Without a photo this returns nullopt. Any failure while reading or encoding the bitmap
    // propagates to readForUpload.
    if (!bytes || bytes->startsWith("\xFF\xD8\xFF")) {
        return bytes;
    }
    picture::Picture photo = picture::readPhotoFile(contacts::photoPath(folder, slot));
    photo.kind = picture::PictureKind::Jpeg;
    return picture::encodePhoto(photo);
}

QByteArray slotBytes(contacts::ContactFile& file, std::int32_t slot) {
    // A slot past the end yields empty bytes, which isLive rejects by size.
    if (slot >= file.slotCount()) {
        return {};
    }
    file.seek(slot);
    std::vector<std::uint8_t> buffer;
    file.readRawSlots(1, buffer);
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
}

bool isLive(const QByteArray& record) {
    // An empty or short buffer fails the size test before the deleted byte is read.
    return record.size() == static_cast<qsizetype>(contacts::kRecordSize) && record[contacts::kDeletedOffset] == 0;
}

std::string storedFio(const QByteArray& record) {
    return contacts::decodeRecordFIO(std::span<const std::uint8_t, contacts::kRecordSize>(
        reinterpret_cast<const std::uint8_t*>(record.constData()), contacts::kRecordSize));
}

} // namespace

std::map<std::int32_t, LocalContact> scanBook(const std::string& folder) {
    std::map<std::int32_t, LocalContact> book;
    contacts::ContactFile file(contacts::basePath(folder));
    std::vector<std::uint8_t> buffer;
    std::int32_t slot = 0;
    // The loop ends when readRawSlots returns 0. The slot counter runs on across chunks, so with
    // 1024 per read the fourth record of the second chunk is slot 1027.
    for (std::int64_t read = file.readRawSlots(kSlotsPerRead, buffer); read > 0;
         read = file.readRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < read; ++i, ++slot) {
            const QByteArray record(reinterpret_cast<const char*>(buffer.data()) + i * contacts::kRecordSize,
                                    contacts::kRecordSize);
            if (isLive(record)) {
                const std::span<const std::uint8_t, contacts::kRecordSize> bytes(
                    reinterpret_cast<const std::uint8_t*>(record.constData()), contacts::kRecordSize);
                // The digest covers the raw record and the stored photo bytes, so a change to
                // either one shows up.
                book[slot] = LocalContact{storedFio(record), store::valuesFromRecord(contacts::decodeRecord(bytes)),
                                          digestOf(record, storedPhotoBytes(folder, slot))};
            }
        }
    }
    file.close();
    return book;
}

std::optional<ReadContact> readForUpload(const std::string& folder, std::int32_t slot) {
    contacts::ContactFile file(contacts::basePath(folder));
    const QByteArray record = slotBytes(file, slot);
    if (!isLive(record)) {
        return std::nullopt;
    }
    // The values are decoded again by store::readRecord from the same open file, after the raw
    // bytes have passed the live check.
    const store::ContactValues values = store::valuesFromRecord(store::readRecord(file, slot));
    file.close();
    const std::optional<QByteArray> photo = storedPhotoBytes(folder, slot);
    ReadContact read{OurContact{values, std::nullopt, true}, storedFio(record), digestOf(record, photo)};
    // A failure here leaves the digest computed from the stored photo bytes unchanged.
    try {
        read.contact.jpeg = photoForCard(folder, slot, photo);
    } catch (const std::exception&) {
        // A damaged photo file is not sent, and the server's photo is not touched for it.
        read.contact.photoChanged = false;
    }
    return read;
}

std::optional<QByteArray> storedPhotoBytes(const std::string& folder, std::int32_t slot) {
    const std::string path = contacts::photoPath(folder, slot);
    // A missing file gives nullopt, which is distinct from an existing empty file.
    if (!contacts::fileExists(path)) {
        return std::nullopt;
    }
    return picture::readRegularFile(path, kMaxPhotoBytes);
}

bool sameValues(const store::ContactValues& a, const store::ContactValues& b) {
    // The photo is not compared, so two contacts that differ only in their photo count as the
    // same.
    return a.fio == b.fio && a.tel1 == b.tel1 && a.tel2 == b.tel2 && a.tel3 == b.tel3 && a.mail1 == b.mail1 &&
           a.mail2 == b.mail2 && a.mail3 == b.mail3 && a.adrLines == b.adrLines && a.dataRojd == b.dataRojd;
}

bool slotHolds(const std::string& folder, std::int32_t slot, const std::string& fio) {
    contacts::ContactFile file(contacts::basePath(folder));
    const QByteArray record = slotBytes(file, slot);
    file.close();
    // The name is compared as stored bytes. A slot past the end, or a deleted record, gives false.
    return isLive(record) && storedFio(record) == fio;
}

} // namespace davsync
