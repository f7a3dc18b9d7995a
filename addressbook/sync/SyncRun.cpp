#include "SyncRun.h"

#include "CardInBook.h"
#include "CardMerge.h"
#include "ContactFile.h"
#include "ContactStore.h"
#include "ContactValues.h"
#include "ErrorText.h"
#include "LocalBook.h"
#include "MagickPhotoImporter.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "SyncLedger.h"
#include "VCardWriter.h"

#include <QDateTime>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QUuid>

#include <exception>
#include <vector>

namespace davsync {
namespace {

// Cards asked of the server at once when many are new: one answer stays small even with photos.
constexpr qsizetype kFetchBatch = 50;

// Thrown between two steps when the user asked to stop.
struct Stopped {};

QString freshUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string storedName(const store::ContactValues& values) {
    return store::recordFromValues(values).FIO.substr(0, contacts::kFioCapacity);
}

QString shownName(const std::string& storedFio) {
    return store::fromBytes(storedFio);
}

bool isProblem(const ServerFailure& failure, ServerProblem problem) {
    return failure.problem == problem;
}

class SyncRunner {
public:
    SyncRunner(const std::string& folder, AddressBookServer& server, const SyncHooks& hooks,
               picture::PhotoImporter* photos, SyncSummary& summary)
        : folder_(folder), server_(server), hooks_(hooks), photos_(photos), summary_(summary) {}

    void run() {
        const store::SyncLedger ledger = startLedger();
        const ChangeList changes = server_.changesSince(ledger.syncToken);
        readServerChanges(ledger, changes);
        local_ = scanBook(folder_);
        plan(ledger);
        forgetFreedSlots(ledger);
        for (const store::CardToDelete& card : toDelete_) {
            step([&] { deleteThere(card); });
        }
        for (const std::int32_t slot : linked_) {
            step([&] { settle(slot, ledger.synced.at(slot)); });
        }
        takeNewCards();
        for (const std::int32_t slot : std::vector<std::int32_t>(newHere_)) {
            if (std::erase(newHere_, slot) > 0) {
                step([&] { uploadNew(slot, false); });
            }
        }
        change([token = changes.newToken](store::SyncLedger& current) { current.syncToken = token; });
    }

private:
    // The ledger as it is, or a new one: without one (a first sync) or with a damaged one the sync
    // starts over and links the contacts both sides already share by their fields.
    store::SyncLedger startLedger() {
        contacts::ContactFile book(contacts::basePath(folder_));
        book.beginWriting();
        store::SyncLedger ledger;
        try {
            if (std::optional<store::SyncLedger> stored = store::readLedger(folder_)) {
                ledger = std::move(*stored);
            } else {
                store::writeLedger(folder_, ledger);
            }
        } catch (const store::LedgerDamaged&) {
            store::writeLedger(folder_, ledger);
        }
        book.close();
        return ledger;
    }

    void change(const std::function<void(store::SyncLedger&)>& edit) { store::changeLedger(folder_, edit); }

    void readServerChanges(const store::SyncLedger& ledger, const ChangeList& changes) {
        for (const RemoteEntry& entry : changes.changed) {
            serverEtag_.insert(entry.href, entry.etag);
            knownHrefs_.insert(entry.href);
        }
        for (const QString& href : changes.removed) {
            if (!serverEtag_.contains(href)) {
                removed_.insert(href);
            }
        }
        for (const auto& [slot, card] : ledger.synced) {
            knownHrefs_.insert(card.href);
            if (changes.complete && !serverEtag_.contains(card.href)) {
                removed_.insert(card.href);
            }
        }
        for (const store::CardToDelete& card : ledger.toDelete) {
            knownHrefs_.insert(card.href);
            if (changes.complete && !serverEtag_.contains(card.href)) {
                removed_.insert(card.href);
            }
        }
    }

    bool changedThere(const QString& href, const QString& etag) const {
        return serverEtag_.contains(href) && serverEtag_.value(href) != etag;
    }

    bool changedHere(std::int32_t slot, const store::SyncedCard& card) const {
        const ContactDigest& now = local_.at(slot).digest;
        return now.record != card.recordDigest || now.photo != card.photoDigest;
    }

    void plan(const store::SyncLedger& ledger) {
        QSet<QString> inLedger;
        for (const auto& [slot, card] : ledger.synced) {
            inLedger.insert(card.href);
            if (!local_.contains(slot)) {
                freed_.push_back(slot);
                toDelete_.append({card.href, card.etag});
            } else if (changedHere(slot, card) || changedThere(card.href, card.etag) || removed_.contains(card.href)) {
                linked_.push_back(slot);
            }
        }
        for (const store::CardToDelete& card : ledger.toDelete) {
            inLedger.insert(card.href);
            toDelete_.append(card);
        }
        for (const auto& [slot, contact] : local_) {
            if (!ledger.synced.contains(slot)) {
                newHere_.push_back(slot);
            }
        }
        for (auto it = serverEtag_.cbegin(); it != serverEtag_.cend(); ++it) {
            if (!inLedger.contains(it.key())) {
                newThere_.append(it.key());
            }
        }
        newThere_.sort(); // the same order at every run of the same changes
        total_ = static_cast<int>(toDelete_.size() + linked_.size() + newThere_.size() + newHere_.size());
    }

    // An entry left on a free slot (a delete killed before its mark) is a delete like any other.
    void forgetFreedSlots(const store::SyncLedger& ledger) {
        if (freed_.empty()) {
            return;
        }
        change([&](store::SyncLedger& current) {
            for (const std::int32_t slot : freed_) {
                const auto found = current.synced.find(slot);
                if (found != current.synced.end() && found->second.href == ledger.synced.at(slot).href) {
                    current.forgetSlot(slot);
                }
            }
        });
    }

    template <typename Work> void step(Work work) {
        if (hooks_.cancelRequested && hooks_.cancelRequested()) {
            throw Stopped();
        }
        work();
        if (hooks_.progress) {
            hooks_.progress(++done_, total_);
        }
    }

    std::optional<RemoteCard> fetchOne(const QString& href) {
        const QList<RemoteCard> cards = server_.fetch({href});
        for (const RemoteCard& card : cards) {
            if (card.href == href) {
                return card;
            }
        }
        return std::nullopt;
    }

    // Records what the slot and the card now share, once the slot is seen, as the book's writer, to
    // still hold the contact of that name; else the contact went meanwhile and its card is to be deleted.
    void record(std::int32_t slot, const std::string& fio, store::SyncedCard card,
                const std::optional<ContactDigest>& uploaded) {
        change([&](store::SyncLedger& current) {
            const auto found = current.synced.find(slot);
            if (found != current.synced.end() && found->second.href != card.href) {
                current.forgetSlot(slot);
            }
            current.toDelete.removeIf([&](const store::CardToDelete& old) { return old.href == card.href; });
            if (!slotHolds(folder_, slot, fio)) {
                current.synced.erase(slot);
                current.toDelete.append({card.href, card.etag});
                return;
            }
            const ContactDigest digest = uploaded ? *uploaded : storedDigest(folder_, slot);
            card.recordDigest = digest.record;
            card.photoDigest = digest.photo;
            current.synced[slot] = card;
        });
    }

    void dropToDelete(const QString& href) {
        change([&](store::SyncLedger& current) {
            current.toDelete.removeIf([&](const store::CardToDelete& old) { return old.href == href; });
        });
    }

    void noteLeftOut(const QString& who, const CardForBook& card, const QString& photoProblem) {
        QString text = card.leftOut();
        if (!photoProblem.isEmpty()) {
            text +=
                (text.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("Фотография — ") + photoProblem;
        }
        if (!text.isEmpty()) {
            summary_.skipped.append({who, QStringLiteral("в книжке без части данных (%1)").arg(text)});
        }
    }

    void noteSkipped(const CardForBook& card, const QString& href) {
        const QString who = card.contact.name.isEmpty() ? href : card.contact.name;
        summary_.skipped.append({who, card.leftOut()});
    }

    // Writes a server's card into the book (into `slot` over the contact `fio`, or a new slot) and records it.
    std::optional<std::int32_t> storeAndRecord(const CardForBook& card, const RemoteCard& remote,
                                               std::optional<std::int32_t> slot, const std::string& fio) {
        QString photoProblem;
        const std::optional<std::int32_t> written = storeCard(folder_, card, slot, fio, photos_, photoProblem);
        if (!written) {
            return std::nullopt;
        }
        record(*written, storedName(card.contact.values), {card.uid, remote.href, remote.etag, {}, {}}, std::nullopt);
        noteLeftOut(card.contact.name, card, photoProblem);
        return written;
    }

    // Our delete of a card the server still has.
    void deleteThere(const store::CardToDelete& card) {
        if (removed_.contains(card.href)) {
            dropToDelete(card.href);
            return;
        }
        if (changedThere(card.href, card.etag)) {
            restore(card);
            return;
        }
        try {
            server_.remove(card.href, card.etag);
            ++summary_.deletedThere;
        } catch (const ServerFailure& failure) {
            if (isProblem(failure, ServerProblem::PreconditionFailed)) {
                restore(card);
                return;
            }
            if (!isProblem(failure, ServerProblem::NotFound)) {
                throw;
            }
        }
        dropToDelete(card.href);
    }

    // Deleted here but changed on the server meanwhile: the server's version comes back into the book.
    void restore(const store::CardToDelete& deleted) {
        const std::optional<RemoteCard> remote = fetchOne(deleted.href);
        if (!remote) {
            dropToDelete(deleted.href);
            return;
        }
        const CardForBook card = readServerCard(remote->body);
        if (card.contact.skipped) {
            noteSkipped(card, deleted.href);
            dropToDelete(deleted.href);
            return;
        }
        if (const std::optional<std::int32_t> twin = takeTwin(card.contact.values)) {
            // Brought back by a sync cut off before it could record so.
            record(*twin, local_.at(*twin).fio, {card.uid, remote->href, remote->etag, {}, {}},
                   local_.at(*twin).digest);
        } else {
            storeAndRecord(card, *remote, std::nullopt, {});
        }
        summary_.conflicts.append(
            {card.contact.name, QStringLiteral("удалён здесь, но изменён на сервере: возвращён в книжку")});
    }

    void settle(std::int32_t slot, const store::SyncedCard& card) {
        const bool here = changedHere(slot, card);
        if (removed_.contains(card.href)) {
            here ? sendAgain(slot, card) : deleteHere(slot, card);
            return;
        }
        if (!here) {
            takeServerChange(slot, card);
            return;
        }
        if (!changedThere(card.href, card.etag)) {
            uploadChange(slot, card);
            return;
        }
        const std::optional<RemoteCard> remote = fetchOne(card.href);
        if (!remote) {
            sendAgain(slot, card);
        } else if (const CardForBook theirs = readServerCard(remote->body);
                   !theirs.contact.skipped && slotMatchesCard(folder_, slot, theirs)) {
            // Both sides made the same change, or a sync cut off after writing the book.
            record(slot, local_.at(slot).fio, {card.uid, card.href, remote->etag, {}, {}}, std::nullopt);
        } else {
            keepBoth(slot, card, *remote);
        }
    }

    bool unchangedSinceScan(std::int32_t slot) const { return storedDigest(folder_, slot) == local_.at(slot).digest; }

    void deleteHere(std::int32_t slot, const store::SyncedCard& card) {
        if (!unchangedSinceScan(slot)) {
            return; // edited meanwhile: the next sync sends it again
        }
        if (store::deleteContact(folder_, {local_.at(slot).fio, slot}, [] {})) {
            ++summary_.deletedHere;
        }
        dropToDelete(card.href);
    }

    // Deleted on the server but changed here: ours goes back as a card of its own.
    void sendAgain(std::int32_t slot, const store::SyncedCard& card) {
        change([&](store::SyncLedger& current) {
            const auto found = current.synced.find(slot);
            if (found != current.synced.end() && found->second.href == card.href) {
                current.synced.erase(found);
            }
        });
        newHere_.push_back(slot);
        ++total_;
        summary_.conflicts.append({shownName(local_.at(slot).fio),
                                   QStringLiteral("удалён на сервере, но изменён здесь: отправлен на сервер заново")});
    }

    void takeServerChange(std::int32_t slot, const store::SyncedCard& card) {
        const std::optional<RemoteCard> remote = fetchOne(card.href);
        if (!remote) {
            deleteHere(slot, card);
            return;
        }
        const CardForBook theirs = readServerCard(remote->body);
        if (theirs.contact.skipped) {
            noteSkipped(theirs, card.href);
            return;
        }
        if (slotMatchesCard(folder_, slot, theirs)) {
            record(slot, local_.at(slot).fio, {card.uid, card.href, remote->etag, {}, {}}, std::nullopt);
            return;
        }
        if (!unchangedSinceScan(slot)) {
            return; // edited meanwhile: the next sync settles both changes
        }
        if (storeAndRecord(theirs, *remote, slot, local_.at(slot).fio)) {
            ++summary_.changedHere;
        }
    }

    void uploadChange(std::int32_t slot, const store::SyncedCard& card) {
        const std::optional<RemoteCard> remote = fetchOne(card.href);
        if (!remote) {
            sendAgain(slot, card);
            return;
        }
        std::optional<ReadContact> ours = readForUpload(folder_, slot);
        if (!ours) {
            return; // deleted meanwhile: its mark deletes the card next time
        }
        ours->contact.photoChanged = ours->contact.photoChanged && ours->digest.photo != card.photoDigest;
        const std::optional<MergedCard> merged = mergeOntoCard(remote->body, ours->contact);
        const QByteArray bytes =
            merged ? merged->bytes : newCard(ours->contact, card.uid, QDateTime::currentDateTimeUtc());
        QString etag = remote->etag;
        if (!merged || merged->changed) {
            try {
                etag = server_.put(card.href, bytes, card.etag);
            } catch (const ServerFailure& failure) {
                if (!isProblem(failure, ServerProblem::PreconditionFailed)) {
                    throw;
                }
                if (const std::optional<RemoteCard> now = fetchOne(card.href)) {
                    keepBoth(slot, card, *now);
                } else {
                    sendAgain(slot, card);
                }
                return;
            }
            ++summary_.changedThere;
        }
        const CardForBook back = readServerCard(bytes);
        if (back.contact.skipped || sameValues(back.contact.values, ours->contact.values)) {
            record(slot, ours->fio, {card.uid, card.href, etag, {}, {}}, ours->digest);
            return;
        }
        // The card holds more than the book had room for (a fourth phone moving up): the book takes it.
        storeAndRecord(back, RemoteCard{card.href, etag, bytes}, slot, ours->fio);
    }

    // Changed on both sides: the server's version takes the slot, ours a slot of its own and a new card.
    void keepBoth(std::int32_t slot, const store::SyncedCard& card, const RemoteCard& remote) {
        const CardForBook theirs = readServerCard(remote.body);
        const std::optional<ReadContact> ours = readForUpload(folder_, slot);
        if (!ours) {
            return;
        }
        const QString who = ours->contact.values.fio;
        if (theirs.contact.skipped) {
            // The book cannot hold the server's version: ours stays here and goes up as a card of its own.
            noteSkipped(theirs, card.href);
            change([&](store::SyncLedger& current) { current.synced.erase(slot); });
            uploadNew(slot, true);
            return;
        }
        const std::int32_t copy = ourCopy(slot, ours->contact.values);
        if (!storeAndRecord(theirs, remote, slot, ours->fio)) {
            return;
        }
        uploadNew(copy, true);
        summary_.conflicts.append({who, QStringLiteral("изменён и здесь, и на сервере: версия сервера на месте "
                                                       "контакта, наша добавлена отдельной карточкой")});
    }

    // A slot with our version of a contact in conflict: a new contact already holding it (left by a sync
    // cut off half-way) is taken instead of a second copy.
    std::int32_t ourCopy(std::int32_t slot, const store::ContactValues& values) {
        if (const std::optional<std::int32_t> twin = takeTwin(values)) {
            return *twin;
        }
        std::optional<store::StoredContact> stored = store::readContact(folder_, slot);
        if (stored && stored->photo) {
            // A JPEG file is copied byte for byte; a bitmap is written anew as the picture it is.
            const std::optional<QByteArray> bytes = storedPhotoBytes(folder_, slot);
            if (bytes && bytes->startsWith("\xFF\xD8\xFF")) {
                stored->photo->fileBytes = *bytes;
            }
        }
        return store::addContact(folder_, store::recordFromValues(values), stored ? stored->photo : std::nullopt,
                                 [](std::int32_t) {});
    }

    // A contact new here, not yet on the server, with these very fields.
    std::optional<std::int32_t> takeTwin(const store::ContactValues& values) {
        // The fields as the sync found them: a first sync of two full books compares in memory.
        for (auto it = newHere_.begin(); it != newHere_.end(); ++it) {
            if (sameValues(local_.at(*it).values, values)) {
                const std::int32_t slot = *it;
                newHere_.erase(it);
                --total_; // settled within another contact's step
                return slot;
            }
        }
        return std::nullopt;
    }

    void takeNewCards() {
        for (qsizetype start = 0; start < newThere_.size(); start += kFetchBatch) {
            const QStringList batch = newThere_.mid(start, kFetchBatch);
            if (hooks_.cancelRequested && hooks_.cancelRequested()) {
                throw Stopped();
            }
            QHash<QString, RemoteCard> fetched;
            for (RemoteCard& card : server_.fetch(batch)) {
                fetched.insert(card.href, std::move(card));
            }
            for (const QString& href : batch) {
                step([&] {
                    if (fetched.contains(href)) {
                        takeNewCard(fetched.value(href));
                    }
                });
            }
        }
    }

    void takeNewCard(const RemoteCard& remote) {
        const CardForBook card = readServerCard(remote.body);
        if (card.contact.skipped) {
            noteSkipped(card, remote.href);
            return;
        }
        if (const std::optional<std::int32_t> twin = takeTwin(card.contact.values)) {
            // What the fields were compared on is what is recorded: an edit made since goes up next time.
            record(*twin, local_.at(*twin).fio, {card.uid, remote.href, remote.etag, {}, {}}, local_.at(*twin).digest);
            return;
        }
        if (storeAndRecord(card, remote, std::nullopt, {})) {
            ++summary_.addedHere;
        }
    }

    // Sends a contact the server does not have. Its UID is the one the export gives it, unless that
    // address is taken or the contact is a conflict's copy: then a new one.
    void uploadNew(std::int32_t slot, bool conflictCopy) {
        const std::optional<ReadContact> ours = readForUpload(folder_, slot);
        if (!ours) {
            return;
        }
        QString uuid = interchange::contactUid(slot, ours->contact.values.fio);
        if (conflictCopy || knownHrefs_.contains(server_.hrefForUid(uuid))) {
            uuid = freshUuid();
        }
        const QString uid = QStringLiteral("urn:uuid:") + uuid;
        const QString href = server_.hrefForUid(uuid);
        const QByteArray bytes = newCard(ours->contact, uid, QDateTime::currentDateTimeUtc());
        knownHrefs_.insert(href);
        QString etag;
        try {
            etag = server_.put(href, bytes, {});
        } catch (const ServerFailure& failure) {
            if (!isProblem(failure, ServerProblem::PreconditionFailed)) {
                throw;
            }
            linkOrRetry(slot, *ours, href);
            return;
        }
        record(slot, ours->fio, {uid, href, etag, {}, {}}, ours->digest);
        if (!conflictCopy) {
            ++summary_.addedThere;
        }
    }

    // A card already at the address of our new one: ours sent before a sync was cut off, or another's.
    void linkOrRetry(std::int32_t slot, const ReadContact& ours, const QString& href) {
        if (const std::optional<RemoteCard> remote = fetchOne(href)) {
            const CardForBook theirs = readServerCard(remote->body);
            if (!theirs.contact.skipped && sameValues(theirs.contact.values, ours.contact.values)) {
                record(slot, ours.fio, {theirs.uid, href, remote->etag, {}, {}}, ours.digest);
                return;
            }
        }
        const QString uuid = freshUuid();
        const QString uid = QStringLiteral("urn:uuid:") + uuid;
        const QString freshHref = server_.hrefForUid(uuid);
        knownHrefs_.insert(freshHref);
        const QString etag = server_.put(freshHref, newCard(ours.contact, uid, QDateTime::currentDateTimeUtc()), {});
        record(slot, ours.fio, {uid, freshHref, etag, {}, {}}, ours.digest);
        ++summary_.addedThere;
    }

    const std::string& folder_;
    AddressBookServer& server_;
    const SyncHooks& hooks_;
    picture::PhotoImporter* photos_;
    SyncSummary& summary_;

    QHash<QString, QString> serverEtag_; // cards the server reported, by address
    QSet<QString> removed_;
    QSet<QString> knownHrefs_;
    std::map<std::int32_t, LocalContact> local_;
    std::vector<std::int32_t> freed_;
    QList<store::CardToDelete> toDelete_;
    std::vector<std::int32_t> linked_;
    QStringList newThere_;
    std::vector<std::int32_t> newHere_;
    int done_ = 0;
    int total_ = 0;
};

} // namespace

std::string syncLockPath(const std::string& folder) {
    return store::ledgerPath(folder) + ".lock";
}

SyncSummary runSync(const std::string& folder, AddressBookServer& server, const SyncHooks& hooks) {
    SyncSummary summary;
    // Two syncs of one book at once (the window's timer and a scheduled command) would both send the
    // same new contacts: the second one stops at once. A lock of a killed sync goes with its process.
    QLockFile running(QString::fromStdString(syncLockPath(folder)));
    running.setStaleLockTime(0);
    if (!running.tryLock(0)) {
        summary.failure = QStringLiteral("Эта книжка уже синхронизируется другой копией программы.");
        return summary;
    }
    try {
        std::unique_ptr<picture::PhotoImporter> ownPhotos;
        picture::PhotoImporter* photos = hooks.photos;
        if (!photos) {
            ownPhotos = photoimport::createPhotoImporter();
            photos = ownPhotos.get();
        }
        SyncRunner(folder, server, hooks, photos, summary).run();
    } catch (const Stopped&) {
        summary.cancelled = true;
    } catch (const ServerFailure& failure) {
        if (failure.problem == ServerProblem::Cancelled) {
            summary.cancelled = true;
        } else {
            summary.failure = failure.text;
        }
    } catch (const std::exception& error) {
        summary.failure = platform::errorText(error);
    }
    return summary;
}

} // namespace davsync
