/*
 * Builds the worksheet side of the object model that report scripts drive. A sheet object hands
 * out range, row, column-collection and page-setup objects, and these hand out font and border
 * objects, each made anew for one call. Every object holds the application's shared state and
 * edits the one in-memory sheet through it, so changes land at once and nothing is written here.
 * Arguments are checked before any edit, and a member an object does not know falls through to the
 * base class, which refuses it.
 */
#include "XlsxSheetObjects.h"

#include "CellAddress.h"

#include <QRegularExpression>

namespace reports {
namespace {

// Larger ranges are valid addresses but more than a report ever formats; refusing them keeps memory bounded.
constexpr std::int64_t kMaxStyledCells = 1'000'000;

using Styler = std::function<void(const StyleEdit&)>;

// A string that does not parse and a rectangle with more cells than the limit both throw naming
// the member; rows 1 to 2 by columns 1 to 3 give an area of 2 × 3 = 6.
CellRect requireRect(const QString& member, const Value& address) {
    const auto rect = parseRange(stringValue(member, address));
    if (!rect) {
        throw SpreadsheetError((member + ": " + valueText(address) + " is no cell address").toStdString());
    }
    const std::int64_t area =
        static_cast<std::int64_t>(rect->lastRow - rect->firstRow + 1) * (rect->lastColumn - rect->firstColumn + 1);
    if (area > kMaxStyledCells) {
        throw SpreadsheetError((member + ": " + valueText(address) + " is too large").toStdString());
    }
    return *rect;
}

// Row first, then column, each within the sheet's limits; the result is a one-cell rectangle so it
// can back a RangeObject.
CellRect cellAt(const QString& member, const Args& args) {
    expectArgCount(member, args, 2);
    const std::int32_t row = intValue(member, args[0], 1, kMaxRow);
    const std::int32_t column = intValue(member, args[1], 1, kMaxColumn);
    return {row, column, row, column};
}

class FontObject : public XlsxObject {
public:
    // The styler decides where an edit lands, so one font class serves both a range and a whole
    // row.
    FontObject(std::shared_ptr<XlsxState> state, Styler styler)
        : XlsxObject(std::move(state), "Font"), styler_(std::move(styler)) {}

protected:
    bool onPut(const QString& member, const Args& args, const Value& value) override {
        // Checked before the name, so an unknown member given arguments throws the count error
        // instead of being refused.
        expectArgCount(member, args, 0);
        if (is(member, "Bold")) {
            const bool bold = boolValue(member, value);
            styler_([bold](CellStyle& style) { style.bold = bold; });
            return true;
        }
        if (is(member, "Size")) {
            // Whole sizes only, widened to the double the style holds: 12 is stored as 12.0.
            const double size = intValue(member, value, 1, 409);
            styler_([size](CellStyle& style) { style.fontSize = size; });
            return true;
        }
        return false;
    }

private:
    Styler styler_;
};

class BordersObject : public XlsxObject {
public:
    BordersObject(std::shared_ptr<XlsxState> state, CellRect rect)
        : XlsxObject(std::move(state), "Borders"), rect_(rect) {}

protected:
    bool onPut(const QString& member, const Args& args, const Value& value) override {
        // The name is checked before the argument count, so other members are refused by the base
        // rather than failing on their arguments.
        if (!is(member, "LineStyle")) {
            return false;
        }
        expectArgCount(member, args, 0);
        intValue(member, value, 1, 1); // only the thin continuous line is drawn by this application
        state().sheet->frame(rect_);
        return true;
    }

private:
    CellRect rect_;
};

HorizontalAlign horizontalFrom(const QString& member, const Value& value) {
    // Codes 2, 3 and 4 pick left, centre and right; 1, the only other value the range check lets
    // through, gives General.
    switch (intValue(member, value, 1, 4)) {
    case 2:
        return HorizontalAlign::Left;
    case 3:
        return HorizontalAlign::Centre;
    case 4:
        return HorizontalAlign::Right;
    default:
        return HorizontalAlign::General;
    }
}

VerticalAlign verticalFrom(const QString& member, const Value& value) {
    // 1 and 2 pick top and centre; 3 gives Bottom, which the format builder leaves unset.
    switch (intValue(member, value, 1, 3)) {
    case 1:
        return VerticalAlign::Top;
    case 2:
        return VerticalAlign::Centre;
    default:
        return VerticalAlign::Bottom;
    }
}

class RangeObject : public XlsxObject {
public:
    RangeObject(std::shared_ptr<XlsxState> state, CellRect rect) : XlsxObject(std::move(state), "Range"), rect_(rect) {}

protected:
    std::unique_ptr<Automation> onFunction(const QString& member, const Args& args) override {
        expectArgCount(member, args, 0);
        if (is(member, "Font")) {
            // The lambda keeps its own copy of the shared sheet pointer and of the rectangle, so
            // the font object does not depend on this range object staying alive.
            auto sheet = state().sheet;
            const CellRect rect = rect_;
            return std::make_unique<FontObject>(
                sharedState(), [sheet, rect](const StyleEdit& edit) { sheet->styleRange(rect, edit); });
        }
        if (is(member, "Borders")) {
            return std::make_unique<BordersObject>(sharedState(), rect_);
        }
        return nullptr;
    }

    bool onPut(const QString& member, const Args& args, const Value& value) override {
        expectArgCount(member, args, 0);
        if (is(member, "HorizontalAlignment")) {
            const HorizontalAlign align = horizontalFrom(member, value);
            return style([align](CellStyle& style) { style.horizontal = align; });
        }
        if (is(member, "VerticalAlignment")) {
            const VerticalAlign align = verticalFrom(member, value);
            return style([align](CellStyle& style) { style.vertical = align; });
        }
        if (is(member, "WrapText")) {
            const bool wrap = boolValue(member, value);
            // False clears wrapping here, while the report writer's setWrapText can only set it.
            return style([wrap](CellStyle& style) { style.wrapText = wrap; });
        }
        if (is(member, "NumberFormat")) {
            const QString format = stringValue(member, value);
            return style([format](CellStyle& style) { style.numberFormat = format; });
        }
        return false;
    }

    // A procedure takes no arguments, so Merge needs no count check.
    bool onProcedure(const QString& member) override {
        if (!is(member, "Merge")) {
            return false;
        }
        state().sheet->merge(rect_);
        return true;
    }

private:
    // Always true, so onPut can return it as its answer for the member.
    bool style(const StyleEdit& edit) {
        state().sheet->styleRange(rect_, edit);
        return true;
    }

    CellRect rect_;
};

class RowObject : public XlsxObject {
public:
    RowObject(std::shared_ptr<XlsxState> state, std::int32_t row) : XlsxObject(std::move(state), "Row"), row_(row) {}

protected:
    std::unique_ptr<Automation> onFunction(const QString& member, const Args& args) override {
        if (!is(member, "Font")) {
            return nullptr;
        }
        expectArgCount(member, args, 0);
        auto sheet = state().sheet;
        const std::int32_t row = row_;
        return std::make_unique<FontObject>(sharedState(),
                                            [sheet, row](const StyleEdit& edit) { sheet->styleRow(row, edit); });
    }

    bool onPut(const QString& member, const Args& args, const Value& value) override {
        if (!is(member, "RowHeight")) {
            return false;
        }
        expectArgCount(member, args, 0);
        // The row number was range-checked when this object was made, so only the height is
        // checked here.
        state().sheet->rowHeights[row_] = intValue(member, value, 0, 409);
        return true;
    }

private:
    std::int32_t row_;
};

class ColumnObject : public XlsxObject {
public:
    ColumnObject(std::shared_ptr<XlsxState> state, std::int32_t column)
        : XlsxObject(std::move(state), "Column"), column_(column) {}

protected:
    bool onPut(const QString& member, const Args& args, const Value& value) override {
        if (!is(member, "ColumnWidth")) {
            return false;
        }
        expectArgCount(member, args, 0);
        // The column number was range-checked when this object was made, so only the width is
        // checked here.
        state().sheet->columnWidths[column_] = intValue(member, value, 0, 255);
        return true;
    }

private:
    std::int32_t column_;
};

class ColumnsObject : public XlsxObject {
public:
    explicit ColumnsObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Columns") {}

protected:
    // A column is reached in two steps: the sheet's Columns function gives this object, and a get
    // of Columns with one index gives the column.
    std::unique_ptr<Automation> onGet(const QString& member, const Args& args) override {
        if (!is(member, "Columns")) {
            return nullptr;
        }
        expectArgCount(member, args, 1);
        return std::make_unique<ColumnObject>(sharedState(), intValue(member, args[0], 1, kMaxColumn));
    }
};

class PageSetupObject : public XlsxObject {
public:
    explicit PageSetupObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "PageSetup") {}

protected:
    bool onPut(const QString& member, const Args& args, const Value& value) override {
        expectArgCount(member, args, 0);
        // Taken before the name is matched; an unknown member falls through with the page left
        // unchanged.
        PageModel& page = state().sheet->page;
        if (is(member, "Zoom")) {
            setZoom(member, value, page);
        } else if (is(member, "LeftMargin")) {
            // Margins arrive as whole numbers here, though the report writer's page setup takes
            // fractional points.
            page.leftMargin = intValue(member, value, 0, 1000);
        } else if (is(member, "RightMargin")) {
            page.rightMargin = intValue(member, value, 0, 1000);
        } else if (is(member, "TopMargin")) {
            page.topMargin = intValue(member, value, 0, 1000);
        } else if (is(member, "BottomMargin")) {
            page.bottomMargin = intValue(member, value, 0, 1000);
        } else if (is(member, "FitToPagesWide")) {
            page.pagesWide = intValue(member, value, 0, 32767);
        } else if (is(member, "FitToPagesTall")) {
            page.pagesTall = intValue(member, value, 0, 32767);
        } else {
            return false;
        }
        return true;
    }

private:
    // False hands the scale to the fit-to-pages counts; a number is a fixed scale in percent.
    static void setZoom(const QString& member, const Value& value, PageModel& page) {
        if (std::holds_alternative<AutoBool>(value)) {
            // True throws, so a Boolean can only switch fit-to-pages on; any accepted number
            // switches it off again.
            if (boolValue(member, value)) {
                throw SpreadsheetError("Zoom takes false or a percentage");
            }
            page.fitToPages = true;
            return;
        }
        page.zoom = intValue(member, value, 10, 400);
        page.fitToPages = false;
    }
};

// Sheet names may not hold these characters, nor be empty or longer than 31 characters.
bool isSheetName(const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    return !name.isEmpty() && name.size() <= 31 && !name.contains(forbidden);
}

class SheetObject : public XlsxObject {
public:
    explicit SheetObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Worksheet") {}

protected:
    std::unique_ptr<Automation> onFunction(const QString& member, const Args& args) override {
        // The count is checked first, so any function member given arguments fails here before it
        // could be refused.
        expectArgCount(member, args, 0);
        if (is(member, "Columns")) {
            return std::make_unique<ColumnsObject>(sharedState());
        }
        if (is(member, "PageSetup")) {
            return std::make_unique<PageSetupObject>(sharedState());
        }
        return nullptr;
    }

    std::unique_ptr<Automation> onGet(const QString& member, const Args& args) override {
        // Range takes one address string, Cells a row and a column, and Rows one row; each gives
        // an object bound to those cells.
        if (is(member, "Range")) {
            expectArgCount(member, args, 1);
            return std::make_unique<RangeObject>(sharedState(), requireRect(member, args[0]));
        }
        if (is(member, "Cells")) {
            return std::make_unique<RangeObject>(sharedState(), cellAt(member, args));
        }
        if (is(member, "Rows")) {
            expectArgCount(member, args, 1);
            return std::make_unique<RowObject>(sharedState(), intValue(member, args[0], 1, kMaxRow));
        }
        return nullptr;
    }

    bool onPut(const QString& member, const Args& args, const Value& value) override {
        if (is(member, "Name")) {
            expectArgCount(member, args, 0);
            setName(stringValue(member, value));
            return true;
        }
        // Writes the text into that one cell; only strings are taken, so a number must arrive as
        // text.
        if (is(member, "Cells")) {
            const CellRect cell = cellAt(member, args);
            state().sheet->setValue(cell.firstRow, cell.firstColumn, stringValue(member, value));
            return true;
        }
        return false;
    }

private:
    void setName(const QString& name) {
        if (!isSheetName(name)) {
            throw SpreadsheetError(("\"" + name + "\" cannot name a worksheet").toStdString());
        }
        // Only the model's name changes; the rule matches the one the report writer applies in
        // startWorkbook.
        state().sheet->name = name;
    }
};

} // namespace

// The only object this file hands out directly; every other one is reached through the sheet's
// members.
std::unique_ptr<Automation> createSheetObject(const std::shared_ptr<XlsxState>& state) {
    return std::make_unique<SheetObject>(state);
}

} // namespace reports
