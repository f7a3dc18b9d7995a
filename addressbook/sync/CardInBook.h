#pragma once

#include "CardContact.h"
#include "PhotoImporter.h"
#include "Picture.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace davsync {

// A server's card as the book would store it.
struct CardForBook {
    QString uid;
    interchange::CardContact contact; // `skipped` when the book cannot store it at all
    std::optional<QByteArray> photoBytes;

    // What the book leaves out of the card, in Russian; empty when the card fits whole.
    QString leftOut() const;
};

CardForBook readServerCard(const QByteArray& card);

// Whether the slot already holds what the card says, photo included (a photo we uploaded comes back
// as the very bytes we stored).
bool slotMatchesCard(const std::string& folder, std::int32_t slot, const CardForBook& card);

// Writes the card into the book through the store's operations: into `slot` over the contact stored
// there under `storedFio`, or into a new slot when `slot` is nothing. Returns the slot written, nothing
// when the slot no longer holds that contact. A photo that cannot be stored is named in `photoProblem`.
std::optional<std::int32_t> storeCard(const std::string& folder, const CardForBook& card,
                                      std::optional<std::int32_t> slot, const std::string& storedFio,
                                      picture::PhotoImporter* photos, QString& photoProblem);

} // namespace davsync
