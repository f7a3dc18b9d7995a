// vCard files of any content: reading never crashes, a pass over the file finds what reading it finds, reading every
// card into the room of the one before gives the same cards, text without a character set reads as Qt's UTF-8 decoder
// or code page 1251 reads it, every contact made of a card holds only what the book can store (each text fits its
// place and code page 1251), and the card the export writes for it reads back to the same fields.

#include "FuzzSupport.h"

#include "CardContact.h"
#include "ContactRecord.h"
#include "Cp1251.h"
#include "VCardParser.h"
#include "VCardValues.h"
#include "VCardWriter.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdlib>

namespace {

bool fits(const QString& text, std::size_t capacity) {
    return static_cast<std::size_t>(text.size()) <= capacity && !contacts::firstNonCp1251(text.toStdU16String());
}

void checkStorable(const store::ContactValues& values) {
    const bool ok = fits(values.fio, contacts::kFioCapacity) && fits(values.tel1, contacts::kShortCapacity) &&
                    fits(values.tel2, contacts::kShortCapacity) && fits(values.tel3, contacts::kShortCapacity) &&
                    fits(values.mail1, contacts::kShortCapacity) && fits(values.mail2, contacts::kShortCapacity) &&
                    fits(values.mail3, contacts::kShortCapacity) &&
                    fits(values.adrLines.join(QStringLiteral("\r\n")), contacts::kAdrCapacity);
    if (!ok) {
        std::abort();
    }
}

void checkRoundTrip(const interchange::CardContact& contact, interchange::VCardVersion version) {
    const interchange::ExportedContact exported{0, contact.values, std::nullopt};
    const interchange::ParsedFile again = interchange::parseVCards(interchange::writeVCard(exported, version, {}));
    if (again.cards.size() != 1 || !again.problems.isEmpty()) {
        std::abort();
    }
    const interchange::CardContact back = interchange::contactFromCard(again.cards.first());
    const store::ContactValues& a = contact.values;
    const store::ContactValues& b = back.values;
    const bool same = !back.skipped && back.notes.isEmpty() && a.fio == b.fio && a.tel1 == b.tel1 && a.tel2 == b.tel2 &&
                      a.tel3 == b.tel3 && a.mail1 == b.mail1 && a.mail2 == b.mail2 && a.mail3 == b.mail3 &&
                      a.adrLines == b.adrLines && a.dataRojd == b.dataRojd;
    if (!same) {
        std::abort();
    }
}

// The import passes over a file once without making its cards: it must find as many and the same problems.
void checkPassOver(const QByteArray& bytes, const interchange::ParsedFile& parsed) {
    interchange::VCardReader reader(bytes);
    qsizetype cards = 0;
    while (reader.skip()) {
        ++cards;
    }
    bool same = cards == parsed.cards.size() && reader.problems().size() == parsed.problems.size();
    for (qsizetype i = 0; same && i < parsed.problems.size(); ++i) {
        same = reader.problems()[i].line == parsed.problems[i].line &&
               reader.problems()[i].text == parsed.problems[i].text;
    }
    if (!same) {
        std::abort();
    }
}

// Text that names no character set is UTF-8 where Qt's decoder reads it without an error, else code page 1251.
void checkTextDecoding(const interchange::VCard& card) {
    for (const interchange::VCardProperty& property : card.properties) {
        if (!property.parameters.isEmpty()) {
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        std::optional<QString> expected = decoder.decode(property.rawValue);
        if (decoder.hasError()) {
            expected = interchange::decodeCharset(property.rawValue, QStringLiteral("windows-1251"));
        }
        if (interchange::valueText(property) != expected) {
            std::abort();
        }
    }
}

bool sameCard(const interchange::VCard& a, const interchange::VCard& b) {
    if (a.version != b.version || a.line != b.line || a.text != b.text || a.properties.size() != b.properties.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.properties.size(); ++i) {
        const interchange::VCardProperty& p = a.properties[i];
        const interchange::VCardProperty& q = b.properties[i];
        if (p.group != q.group || p.name != q.name || p.parameters != q.parameters || p.rawLine != q.rawLine ||
            p.rawValue != q.rawValue || p.line != q.line) {
            return false;
        }
    }
    return true;
}

// The import reads every card of a file into the room of the one before: nothing of that card may stay.
void checkReadingIntoOneCard(const QByteArray& bytes, const interchange::ParsedFile& parsed) {
    interchange::VCardReader reader(bytes);
    interchange::VCard card;
    qsizetype count = 0;
    while (reader.nextInto(card)) {
        if (count >= parsed.cards.size() || !sameCard(card, parsed.cards[count])) {
            std::abort();
        }
        ++count;
    }
    if (count != parsed.cards.size()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const interchange::ParsedFile parsed = interchange::parseVCards(bytes);
    checkPassOver(bytes, parsed);
    checkReadingIntoOneCard(bytes, parsed);
    for (const interchange::VCard& card : parsed.cards) {
        checkTextDecoding(card);
        const interchange::CardContact contact = interchange::contactFromCard(card);
        if (contact.skipped) {
            continue;
        }
        checkStorable(contact.values);
        checkRoundTrip(contact, interchange::VCardVersion::V3);
        checkRoundTrip(contact, interchange::VCardVersion::V4);
    }
    return 0;
}
