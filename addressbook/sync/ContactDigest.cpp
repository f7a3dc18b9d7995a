/*
 * Hashes a contact as stored, its raw slot record and its photo file, with SHA-256 so a later
 * digest can be compared with one kept earlier; storedDigest reads through readStoredBytes and
 * hashes with digestOf.
 */
#include "ContactDigest.h"

#include "ContactFile.h"
#include "ProgramFolder.h"
#include "RegularFileRead.h"

#include <QCryptographicHash>

#include <vector>

namespace davsync {
namespace {

// As large as a photo file the book reads.
constexpr qint64 kMaxPhotoBytes = 64LL << 20;

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

ContactDigest digestOf(const QByteArray& recordBytes, const std::optional<QByteArray>& photoBytes) {
    // No photo gives an empty photo digest, while an empty photo file hashes to a non-empty
    // SHA-256, so the two states stay distinct.
    return ContactDigest{sha256(recordBytes), photoBytes ? sha256(*photoBytes) : QByteArray()};
}

StoredBytes readStoredBytes(const std::string& folder, std::int32_t slot) {
    StoredBytes stored;
    contacts::ContactFile file(contacts::basePath(folder));
    file.seek(slot);
    std::vector<std::uint8_t> buffer;
    // A slot that cannot be read as one whole raw slot leaves record empty, which then hashes like
    // empty bytes.
    if (file.readRawSlots(1, buffer) == 1) {
        stored.record = QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
    }
    // The book file is closed before the photo file is opened.
    file.close();
    const std::string photo = contacts::photoPath(folder, slot);
    if (contacts::fileExists(photo)) {
        stored.photo = picture::readRegularFile(photo, kMaxPhotoBytes);
    }
    return stored;
}

ContactDigest storedDigest(const std::string& folder, std::int32_t slot) {
    const StoredBytes stored = readStoredBytes(folder, slot);
    return digestOf(stored.record, stored.photo);
}

} // namespace davsync
