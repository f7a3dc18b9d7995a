#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace store {

// What a contact was when the book and the server last agreed on it.
struct SyncedCard {
    QString uid;
    QString href;
    QString etag;
    QByteArray recordDigest; // SHA-256 of the record's 728 bytes as stored
    QByteArray photoDigest;  // SHA-256 of the photo file, empty when the slot had none
};

// A card whose contact was deleted here and is still to be deleted on the server.
struct CardToDelete {
    QString href;
    QString etag;
};

// The book's side of a sync, kept beside Base.dat as "Sync.json". It exists only once an account is set:
// without it the store marks nothing.
struct SyncLedger {
    QString collection; // the collection URL the entries belong to
    QString syncToken;
    std::map<std::int32_t, SyncedCard> synced; // by slot
    QList<CardToDelete> toDelete;

    // The slot's entry, if any, goes to the cards to delete on the server: whatever the slot holds next
    // is another contact.
    void forgetSlot(std::int32_t slot);
};

std::string ledgerPath(const std::string& folder);
bool ledgerExists(const std::string& folder);

// The ledger, or nothing when there is no file. Raises LedgerDamaged when the file cannot be read as one,
// contacts::IoError when it cannot be read at all.
std::optional<SyncLedger> readLedger(const std::string& folder);

class LedgerDamaged : public std::runtime_error {
public:
    LedgerDamaged();
};

// Writes the ledger whole (a temporary file synced and renamed), readable by the user only.
// Raises contacts::IoError.
void writeLedger(const std::string& folder, const SyncLedger& ledger);

// Reads, changes and writes back the ledger while the caller is the book's writer, so no other change
// of the ledger can slip in between. Nothing happens without a ledger file or with a damaged one: a sync
// starts a damaged ledger over anyway.
void changeLedgerAsWriter(const std::string& folder, const std::function<void(SyncLedger&)>& change);

// The same for a caller that is not writing the book: it becomes the book's writer for the change.
void changeLedger(const std::string& folder, const std::function<void(SyncLedger&)>& change);

// Makes the ledger belong to `collection`: a fresh one when there is none or it belongs to another.
void bindLedger(const std::string& folder, const QString& collection);

// Removes the ledger: the book is no longer synced with any account.
void removeLedger(const std::string& folder);

} // namespace store
