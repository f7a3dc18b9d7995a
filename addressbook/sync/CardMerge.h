#pragma once

#include "ContactValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace davsync {

// A contact of the book as an upload needs it.
struct OurContact {
    store::ContactValues values;
    std::optional<QByteArray> jpeg; // the photo as a card carries it
    // Whether the photo changed since the last sync. The stored photo is the card's picture fitted and
    // resampled, so it never equals the card's bytes: only a photo the user changed replaces the card's.
    bool photoChanged = false;
};

struct MergedCard {
    QByteArray bytes;
    bool changed = false; // false: our contact is what the card already says
};

// Our contact put onto the server's card. A property the book does not map (ORG, NOTE, a fourth phone,
// X- properties, UID, groups, a value the book could not store) keeps its content line as the server
// wrote it; a mapped property is rewritten only where our value differs from what the book takes from
// it. Nothing when the bytes hold no card.
std::optional<MergedCard> mergeOntoCard(const QByteArray& serverCard, const OurContact& ours);

// A card of our own for a contact the server does not have yet, in vCard 3.0.
QByteArray newCard(const OurContact& ours, const QString& uid, const QDateTime& revised);

} // namespace davsync
