#pragma once

#include "SheetCell.h"

#include <vector>

struct lxw_workbook;
struct lxw_format;

namespace reports {

class XlsxLibrary;

// One workbook format per distinct look, made when first asked for; a framed cell has all four edges,
// merged cells included. The plain look needs no format at all and gives null.
class XlsxFormats {
public:
    XlsxFormats(const XlsxLibrary& library, lxw_workbook* workbook) : library_(library), workbook_(workbook) {}

    lxw_format* formatFor(const CellStyle& style, bool framed);

private:
    struct Known {
        CellStyle style;
        bool framed;
        lxw_format* format;
    };
    lxw_format* make(const CellStyle& style, bool framed);

    const XlsxLibrary& library_;
    lxw_workbook* workbook_;
    std::vector<Known> known_;
    std::size_t lastUsed_ = 0; // neighbouring cells mostly share a look
};

} // namespace reports
