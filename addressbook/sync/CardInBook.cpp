/*
 * Turns a server's vCard into what the book stores and writes it into a slot. readServerCard
 * parses the bytes and maps only the first card; slotMatchesCard tells whether a slot already
 * holds that result, photo bytes included; storeCard adds it as a new contact or updates an
 * existing slot, converting the photo only when it differs from the stored one.
 */
#include "CardInBook.h"

#include "CardPhoto.h"
#include "ContactStore.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "VCardParser.h"
#include "VCardValues.h"

#include "LocalBook.h"

namespace davsync {

QString CardForBook::leftOut() const {
    QStringList parts;
    for (const interchange::FieldNote& note : contact.notes) {
        // Each note becomes "field — reason", and notes are joined with "; ", e.g. "A — x; B — y".
        parts.append(QStringLiteral("%1 — %2").arg(note.field, note.reason));
    }
    return parts.join(QStringLiteral("; "));
}

CardForBook readServerCard(const QByteArray& bytes) {
    CardForBook card;
    const interchange::ParsedFile parsed = interchange::parseVCards(bytes);
    // The card is marked skipped with a note; uid and photoBytes stay empty.
    if (parsed.cards.isEmpty()) {
        card.contact.skipped = true;
        card.contact.notes.append({QStringLiteral("Карточка"), QStringLiteral("не читается как vCard")});
        return card;
    }
    // Any further cards in the same bytes are ignored.
    const interchange::VCard& first = parsed.cards.first();
    if (const interchange::VCardProperty* uid = first.first(QStringLiteral("UID"))) {
        // A UID without a readable value becomes an empty string.
        card.uid = interchange::valueText(*uid).value_or(QString()).trimmed();
    }
    card.contact = interchange::contactFromCard(first);
    card.photoBytes = card.contact.photo;
    return card;
}

bool slotMatchesCard(const std::string& folder, std::int32_t slot, const CardForBook& card) {
    const std::optional<store::StoredContact> stored = store::readContact(folder, slot);
    // A slot with no readable contact never matches.
    return stored && sameValues(stored->values, card.contact.values) &&
           storedPhotoBytes(folder, slot) == card.photoBytes;
}

std::optional<std::int32_t> storeCard(const std::string& folder, const CardForBook& card,
                                      std::optional<std::int32_t> slot, const std::string& storedFio,
                                      picture::PhotoImporter* photos, QString& photoProblem) {
    std::optional<picture::Picture> photo;
    // A card with no photo leaves photo empty while photoChanged stays true, so the update is
    // passed an empty photo as a change.
    bool photoChanged = true;
    if (card.photoBytes) {
        if (slot && storedPhotoBytes(folder, *slot) == card.photoBytes) {
            photoChanged = false; // our own upload coming back: the file stays as it is
        } else {
            interchange::CardPhotoResult result = interchange::photoFromCard(*card.photoBytes, photos);
            photo = std::move(result.picture);
            // photoProblem is written only when a conversion was tried; otherwise the caller's
            // value is left as it was.
            photoProblem = result.problem;
        }
    }
    const contacts::ContactRecord record = store::recordFromValues(card.contact.values);
    if (!slot) {
        return store::addContact(folder, record, photo, [](std::int32_t) {});
    }
    const store::ListedRecord shown{storedFio, *slot};
    // A false result means the slot no longer holds the contact listed under storedFio, so nothing
    // is written.
    if (!store::updateContact(folder, shown, record, photo, photoChanged, [] {})) {
        return std::nullopt;
    }
    return slot;
}

} // namespace davsync
