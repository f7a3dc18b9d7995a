// vCard files of any content: reading never crashes, a pass over the file finds what reading it finds, every contact
// made of a card holds only what the book can store (each text fits its place and code page 1251), and the card the
// export writes for it reads back to the same fields.

#include "FuzzSupport.h"

#include "CardContact.h"
#include "ContactRecord.h"
#include "Cp1251.h"
#include "VCardParser.h"
#include "VCardWriter.h"

#include <QByteArray>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const interchange::ParsedFile parsed = interchange::parseVCards(bytes);
    checkPassOver(bytes, parsed);
    for (const interchange::VCard& card : parsed.cards) {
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
