#pragma once

#include "ContactRecord.h"
#include "Picture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace reliability {

// One version of one contact. Every byte of its record and photo follows from the tag, so a reader
// that finds the tag in a slot can rebuild the whole record and tell a clean version from a mix.
struct ContactTag {
    std::uint32_t contact = 0;
    std::uint32_t version = 0;
    bool operator==(const ContactTag&) const = default;
};

// The record of this version as the store writes it into `slot`: every field filled with text of a
// length drawn from the tag, up to the field's capacity, so whole-record writes are exercised.
contacts::ContactRecord taggedRecord(const ContactTag& tag, std::int32_t slot);

// The tag at the head of a record's name, when the name carries one.
std::optional<ContactTag> tagOfRecord(const contacts::ContactRecord& storedRecord);

// A small bitmap photo whose pixels carry the tag; bitmaps are lossless, so the tag reads back exactly.
picture::Picture taggedPhoto(const ContactTag& tag);

// The tag carried by a decoded photo's pixels.
std::optional<ContactTag> tagOfPhoto(const picture::Picture& photo);

} // namespace reliability
