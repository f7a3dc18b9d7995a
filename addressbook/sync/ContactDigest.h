#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace davsync {

// What a contact is as stored, for telling whether it changed since the last sync: the SHA-256 of its
// record's 728 bytes and of its photo file (empty without a photo). Kept apart so an upload rewrites the
// server's photo only when ours changed.
struct ContactDigest {
    QByteArray record;
    QByteArray photo;

    bool operator==(const ContactDigest&) const = default;
};

ContactDigest digestOf(const QByteArray& recordBytes, const std::optional<QByteArray>& photoBytes);

// The slot's stored bytes: the record as it stands in Base.dat and the photo file, if any.
struct StoredBytes {
    QByteArray record;
    std::optional<QByteArray> photo;
};

// Raises contacts::IoError when the book or the photo cannot be read.
StoredBytes readStoredBytes(const std::string& folder, std::int32_t slot);

ContactDigest storedDigest(const std::string& folder, std::int32_t slot);

} // namespace davsync
