/*
 * Derives every byte of a contact record and of a photo from a ContactTag, and reads the tag back
 * from a decoded record or photo. taggedRecord seeds a Mersenne Twister from the tag, so the same
 * tag and slot always give the same record, and it puts a prefix holding both numbers at the head
 * of the name for tagOfRecord to parse. taggedPhoto places the numbers in two pixels for
 * tagOfPhoto to read.
 */
#include "ContactTags.h"

#include <QColor>

#include <cstdio>
#include <random>

namespace reliability {
namespace {

// tagOfPhoto rejects photos of any other size.
constexpr int kPhotoSide = 8;

// Letters of code page 1251 (А..я) and digits: printable text that fills a field byte by byte.
std::string fieldText(std::mt19937& random, std::size_t capacity) {
    // Length runs from 0 to the capacity inclusive, so both empty and full fields occur.
    std::uniform_int_distribution<std::size_t> length(0, capacity);
    std::uniform_int_distribution<int> letter(0, 73);
    std::string text(length(random), ' ');
    for (char& c : text) {
        const int pick = letter(random);
        // Picks 0..63 give bytes 0xC0..0xFF; picks 64..73 give the digits '0'..'9'.
        c = static_cast<char>(pick < 64 ? 0xC0 + pick : '0' + (pick - 64));
    }
    return text;
}

std::string tagPrefix(const ContactTag& tag) {
    char prefix[32];
    // Example: contact 3, version 7 gives "c3v7|"; two 32-bit decimals of at most 10 digits plus
    // three characters and the terminator need 24 bytes, within the 32.
    std::snprintf(prefix, sizeof prefix, "c%uv%u|", tag.contact, tag.version);
    return prefix;
}

// Keeps only the low 24 bits, one byte per channel; valueOf undoes it, so values up to 0xFFFFFF
// round-trip.
QRgb pixelOf(std::uint32_t value) {
    return qRgb(static_cast<int>(value >> 16) & 0xFF, static_cast<int>(value >> 8) & 0xFF,
                static_cast<int>(value) & 0xFF);
}

std::uint32_t valueOf(QRgb pixel) {
    return (static_cast<std::uint32_t>(qRed(pixel)) << 16) | (static_cast<std::uint32_t>(qGreen(pixel)) << 8) |
           static_cast<std::uint32_t>(qBlue(pixel));
}

} // namespace

contacts::ContactRecord taggedRecord(const ContactTag& tag, std::int32_t slot) {
    // The seed combines both numbers, so two versions of one contact draw different text.
    std::mt19937 random(tag.contact * 2654435761u ^ tag.version);
    contacts::ContactRecord record;
    const std::string prefix = tagPrefix(tag);
    // The text's capacity is reduced by the prefix length so the prefix and text together stay
    // within the name field.
    record.FIO = prefix + fieldText(random, contacts::kFioCapacity - prefix.size());
    record.DataRojd = static_cast<double>(std::uniform_int_distribution<int>(-20000, 60000)(random));
    record.Adr = fieldText(random, contacts::kAdrCapacity);
    for (std::string* field : {&record.Mail1, &record.Mail2, &record.Mail3, &record.Tel1, &record.Tel2, &record.Tel3}) {
        *field = fieldText(random, contacts::kShortCapacity);
    }
    record.Deleted = 0;
    // Records built for different slots differ in Nomer even when the tag is the same.
    record.Nomer = slot;
    return record;
}

std::optional<ContactTag> tagOfRecord(const contacts::ContactRecord& record) {
    ContactTag tag;
    int used = 0;
    // %n records the characters consumed but does not add to sscanf's return, so 2 means both
    // numbers parsed and a nonzero `used` means the closing '|' matched too.
    if (std::sscanf(record.FIO.c_str(), "c%uv%u|%n", &tag.contact, &tag.version, &used) != 2 || used == 0) {
        return std::nullopt;
    }
    return tag;
}

picture::Picture taggedPhoto(const ContactTag& tag) {
    QImage image(kPhotoSide, kPhotoSide, QImage::Format_RGB888);
    // The fill carries contact XOR version; the first two pixels carry each number on its own.
    image.fill(pixelOf(tag.contact ^ tag.version));
    image.setPixel(0, 0, pixelOf(tag.contact));
    image.setPixel(1, 0, pixelOf(tag.version));
    return picture::Picture{picture::PictureKind::Bitmap, image};
}

std::optional<ContactTag> tagOfPhoto(const picture::Picture& photo) {
    if (photo.image.width() != kPhotoSide || photo.image.height() != kPhotoSide) {
        return std::nullopt;
    }
    // Reads only the two carrying pixels; comparing the remaining pixels is left to the caller.
    const ContactTag tag{valueOf(photo.image.pixel(0, 0)), valueOf(photo.image.pixel(1, 0))};
    return tag;
}

} // namespace reliability
