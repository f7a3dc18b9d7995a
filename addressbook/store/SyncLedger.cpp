/*
 * Keeps the sync ledger as JSON in Sync.json in the book's folder. ledgerJson and ledgerFromJson
 * translate between the struct and the file's text. readLedger caps the size before reading, and
 * writeLedger replaces the file through QSaveFile. Every change made here is done while holding
 * the book's writer role (ContactFile::beginWriting), so ledger changes and book writes by
 * different copies of the program cannot interleave. changeLedgerAsWriter serves callers that
 * already hold that role; the other public functions take and release it themselves.
 */
#include "SyncLedger.h"

#include "ContactFile.h"
#include "IoError.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>

namespace store {
namespace {

// Far above what a book of a million contacts writes; a larger file is not ours.
constexpr qint64 kMaxLedgerBytes = 512LL << 20;

// JSON has no byte type, so the digests are stored as hex text.
QJsonObject cardObject(std::int32_t slot, const SyncedCard& card) {
    return QJsonObject{{"slot", slot},
                       {"uid", card.uid},
                       {"href", card.href},
                       {"etag", card.etag},
                       {"record", QString::fromLatin1(card.recordDigest.toHex())},
                       {"photo", QString::fromLatin1(card.photoDigest.toHex())}};
}

QByteArray ledgerJson(const SyncLedger& ledger) {
    QJsonArray cards;
    // std::map yields ascending slots, so the file lists the entries in slot order.
    for (const auto& [slot, card] : ledger.synced) {
        cards.append(cardObject(slot, card));
    }
    QJsonArray toDelete;
    for (const CardToDelete& card : ledger.toDelete) {
        toDelete.append(QJsonObject{{"href", card.href}, {"etag", card.etag}});
    }
    return QJsonDocument(QJsonObject{{"collection", ledger.collection},
                                     {"syncToken", ledger.syncToken},
                                     {"slots", cards},
                                     {"toDelete", toDelete}})
        .toJson(QJsonDocument::Indented);
}

QByteArray digestFromHex(const QJsonValue& value) {
    // A missing or non-string value becomes an empty digest, the same value that means "no photo".
    return QByteArray::fromHex(value.toString().toLatin1());
}

SyncLedger ledgerFromJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error or a root that is not an object makes the whole ledger damaged. No partial
    // ledger is returned.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw LedgerDamaged();
    }
    const QJsonObject root = document.object();
    SyncLedger ledger;
    ledger.collection = root.value("collection").toString();
    ledger.syncToken = root.value("syncToken").toString();
    for (const QJsonValue& value : root.value("slots").toArray()) {
        const QJsonObject entry = value.toObject();
        // toInt(-1) turns a missing or non-integer slot into -1, which is rejected below along
        // with an empty href.
        const int slot = entry.value("slot").toInt(-1);
        if (slot < 0 || entry.value("href").toString().isEmpty()) {
            throw LedgerDamaged();
        }
        // A repeated slot keeps its last entry.
        ledger.synced[slot] =
            SyncedCard{entry.value("uid").toString(), entry.value("href").toString(), entry.value("etag").toString(),
                       digestFromHex(entry.value("record")), digestFromHex(entry.value("photo"))};
    }
    for (const QJsonValue& value : root.value("toDelete").toArray()) {
        const QJsonObject entry = value.toObject();
        // toDelete entries are not validated, and missing arrays simply give empty lists.
        ledger.toDelete.append({entry.value("href").toString(), entry.value("etag").toString()});
    }
    return ledger;
}

[[noreturn]] void throwFileError(const QFileDevice& file) {
    // Reported as EIO, with the file name and Qt's error text in the message.
    throw contacts::IoError(EIO, (file.fileName() + QStringLiteral(": ") + file.errorString()).toStdString());
}

} // namespace

LedgerDamaged::LedgerDamaged() : std::runtime_error("Файл синхронизации Sync.json повреждён.") {}

// A slot without an entry changes nothing. For example, forgetting slot 7 moves its href and etag
// to toDelete and drops the entry.
void SyncLedger::forgetSlot(std::int32_t slot) {
    const auto found = synced.find(slot);
    if (found == synced.end()) {
        return;
    }
    toDelete.append({found->second.href, found->second.etag});
    synced.erase(found);
}

std::string ledgerPath(const std::string& folder) {
    std::string path = folder;
    // A slash is added unless the folder is empty or already ends in one. An empty folder yields
    // the relative path "Sync.json".
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + "Sync.json";
}

bool ledgerExists(const std::string& folder) {
    return contacts::fileExists(ledgerPath(folder));
}

std::optional<SyncLedger> readLedger(const std::string& folder) {
    QFile file(QString::fromStdString(ledgerPath(folder)));
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throwFileError(file);
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxLedgerBytes) {
        throw LedgerDamaged();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throwFileError(file);
    }
    return ledgerFromJson(bytes);
}

void writeLedger(const std::string& folder, const SyncLedger& ledger) {
    QSaveFile file(QString::fromStdString(ledgerPath(folder)));
    if (!file.open(QIODevice::WriteOnly)) {
        throwFileError(file);
    }
    // The sync token and the card addresses say what the account holds: for the user's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = ledgerJson(ledger);
    // A short write or a failed commit raises an error. Without a commit, QSaveFile does not
    // replace the existing Sync.json.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throwFileError(file);
    }
}

void changeLedgerAsWriter(const std::string& folder, const std::function<void(SyncLedger&)>& change) {
    std::optional<SyncLedger> ledger;
    try {
        // A damaged ledger is left as it is and nothing is written. The same holds when there is
        // no ledger file.
        ledger = readLedger(folder);
    } catch (const LedgerDamaged&) {
        return;
    }
    if (!ledger) {
        return;
    }
    // If `change` throws, nothing is written back.
    change(*ledger);
    writeLedger(folder, *ledger);
}

void changeLedger(const std::string& folder, const std::function<void(SyncLedger&)>& change) {
    // The writer role is held from before the read until after the write, and close gives it up.
    contacts::ContactFile book(contacts::basePath(folder));
    book.beginWriting();
    changeLedgerAsWriter(folder, change);
    book.close();
}

void bindLedger(const std::string& folder, const QString& collection) {
    contacts::ContactFile book(contacts::basePath(folder));
    book.beginWriting();
    std::optional<SyncLedger> ledger;
    try {
        // A damaged ledger is treated like a missing one and replaced by a fresh ledger below.
        ledger = readLedger(folder);
    } catch (const LedgerDamaged&) {
    }
    // When the collection is the same, the token and entries are kept as they are.
    if (!ledger || ledger->collection != collection) {
        writeLedger(folder, SyncLedger{collection, {}, {}, {}});
    }
    book.close();
}

void removeLedger(const std::string& folder) {
    contacts::ContactFile book(contacts::basePath(folder));
    book.beginWriting();
    // The result is ignored, so a missing file counts as removed.
    QFile::remove(QString::fromStdString(ledgerPath(folder)));
    book.close();
}

} // namespace store
