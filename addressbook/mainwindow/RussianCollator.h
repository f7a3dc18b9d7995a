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
// list fast.
class RussianCollator {
public:
    RussianCollator();
    ~RussianCollator();
    RussianCollator(const RussianCollator&) = delete;
    RussianCollator& operator=(const RussianCollator&) = delete;

    std::string sortKey(const QString& text) const;
    // The key of `text` appended to `out`, without a string of its own.
    void appendSortKey(std::u16string_view text, std::string& out) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace mainwindow
