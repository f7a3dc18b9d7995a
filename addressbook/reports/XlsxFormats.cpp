/*
 * Turns each cell's look into a workbook format, reusing any format already made for the same
 * style and frame so the workbook gets one format per distinct pair. formatFor tries the last hit,
 * then scans every known entry, and only then has make build a new format from the style's fields.
 * The formats are added to the workbook given at construction.
 */
#include "XlsxFormats.h"

#include "XlsxLibrary.h"

namespace reports {
namespace {

std::uint8_t horizontalCode(HorizontalAlign align) {
    switch (align) {
    case HorizontalAlign::Left:
        return LXW_ALIGN_LEFT;
    case HorizontalAlign::Centre:
        return LXW_ALIGN_CENTER;
    case HorizontalAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HorizontalAlign::General:
        break;
    }
    // General leaves the switch and yields LXW_ALIGN_NONE, though make never asks for it because
    // it skips General.
    return LXW_ALIGN_NONE;
}

std::uint8_t verticalCode(VerticalAlign align) {
    switch (align) {
    case VerticalAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VerticalAlign::Centre:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VerticalAlign::Bottom:
        break;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

} // namespace

lxw_format* XlsxFormats::formatFor(const CellStyle& style, bool framed) {
    if (!framed && style == CellStyle{}) {
        return nullptr;
    }
    // The size test also covers the empty list at the start, when lastUsed_ is 0 but nothing is
    // known.
    if (lastUsed_ < known_.size() && known_[lastUsed_].framed == framed && known_[lastUsed_].style == style) {
        return known_[lastUsed_].format;
    }
    for (std::size_t index = 0; index < known_.size(); ++index) {
        if (known_[index].framed == framed && known_[index].style == style) {
            lastUsed_ = index;
            return known_[index].format;
        }
    }
    // Set before push_back, so it names the slot the new entry lands in: with three known entries
    // it becomes 3.
    lastUsed_ = known_.size();
    known_.push_back({style, framed, make(style, framed)});
    return known_.back().format;
}

lxw_format* XlsxFormats::make(const CellStyle& style, bool framed) {
    lxw_format* format = library_.workbookAddFormat(workbook_);
    if (style.bold) {
        library_.formatSetBold(format);
    }
    // Set for every style, default size included, since a framed default look still gets a format.
    library_.formatSetFontSize(format, style.fontSize);
    if (style.horizontal != HorizontalAlign::General) {
        library_.formatSetAlign(format, horizontalCode(style.horizontal));
    }
    if (style.vertical != VerticalAlign::Bottom) {
        // Both axes go through the same setter, one call each, so a style with both set makes two
        // calls.
        library_.formatSetAlign(format, verticalCode(style.vertical));
    }
    if (style.wrapText) {
        library_.formatSetTextWrap(format);
    }
    if (!style.numberFormat.isEmpty()) {
        library_.formatSetNumFormat(format, style.numberFormat.toUtf8().constData());
    }
    if (framed) {
        library_.formatSetBorder(format, LXW_BORDER_THIN);
    }
    return format;
}

} // namespace reports
