#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace mainwindow {

// Russian linguistic order in which letter case decides only between texts otherwise equal.
// Sort keys are computed once per text and then compared byte for byte, which keeps sorting a large
// list fast. The ICU collator is opened by the first sort key: the main window is made empty and shown
// before its list loads, and opening the collator's rule data is no part of that first showing.
class RussianCollator {
public:
    RussianCollator();
    ~RussianCollator();
    RussianCollator(const RussianCollator&) = delete;
    RussianCollator& operator=(const RussianCollator&) = delete;

    // The key of `text` appended to `out`, without a string of its own. Raises when the collator for
    // Russian cannot be opened.
    void appendSortKey(std::u16string_view text, std::string& out) const;

private:
    const icu::Collator& collator() const;

    mutable std::unique_ptr<icu::Collator> collator_;
};

} // namespace mainwindow
