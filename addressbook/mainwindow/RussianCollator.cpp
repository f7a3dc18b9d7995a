#include "RussianCollator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace mainwindow {
namespace {

std::unique_ptr<icu::Collator> openRussianCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
    if (U_FAILURE(status) || !collator) {
        throw std::runtime_error(u_errorName(status));
    }
    // Tertiary strength: letters first, accents next, letter case only when all else is equal.
    collator->setStrength(icu::Collator::TERTIARY);
    // Latin names before Cyrillic ones, as the desktop's own Russian comparison orders them.
    const int32_t rootOrder[] = {UCOL_REORDER_CODE_NONE};
    collator->setReorderCodes(rootOrder, 1, status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(u_errorName(status));
    }
    return collator;
}

} // namespace

RussianCollator::RussianCollator() = default;

RussianCollator::~RussianCollator() = default;

const icu::Collator& RussianCollator::collator() const {
    if (!collator_) {
        collator_ = openRussianCollator();
    }
    return *collator_;
}

void RussianCollator::appendSortKey(std::u16string_view text, std::string& out) const {
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    const icu::Collator& collator = this->collator();
    const std::size_t start = out.size();
    // Nearly every name's key fits in 256 bytes; a longer one is asked for again at its own size.
    out.resize(start + 256);
    int32_t size = collator.getSortKey(chars, length, reinterpret_cast<uint8_t*>(out.data() + start), 256);
    if (size > 256) {
        out.resize(start + static_cast<std::size_t>(size));
        size = collator.getSortKey(chars, length, reinterpret_cast<uint8_t*>(out.data() + start), size);
    }
    out.resize(start + static_cast<std::size_t>(size));
}

} // namespace mainwindow
