// vCard files of any content: reading never crashes, and every contact made of a card holds only what the
// book can store (each text fits its place and code page 1251).

#include "FuzzSupport.h"

#include "CardContact.h"
#include "ContactRecord.h"
#include "Cp1251.h"
#include "VCardParser.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const interchange::VCard& card : interchange::parseVCards(bytes).cards) {
        const interchange::CardContact contact = interchange::contactFromCard(card);
        if (contact.skipped) {
            continue;
        }
        checkStorable(contact.values);
    }
    return 0;
}
