#include "XlsxSheetObjects.h"

#include "CellAddress.h"

#include <QRegularExpression>

namespace reports {
namespace {

// Larger ranges are valid addresses but more than a report ever formats; refusing them keeps memory bounded.
constexpr std::int64_t kMaxStyledCells = 1'000'000;

using Styler = std::function<void(const StyleEdit&)>;

CellRect RequireRect(const QString& member, const Value& address) {
    const auto rect = ParseRange(StringValue(member, address));
    if (!rect) {
        throw SpreadsheetError((member + ": " + ValueText(address) + " is no cell address").toStdString());
    }
    const std::int64_t area =
        static_cast<std::int64_t>(rect->lastRow - rect->firstRow + 1) * (rect->lastColumn - rect->firstColumn + 1);
    if (area > kMaxStyledCells) {
        throw SpreadsheetError((member + ": " + ValueText(address) + " is too large").toStdString());
    }
    return *rect;
}

CellRect CellAt(const QString& member, const Args& args) {
    ExpectArgCount(member, args, 2);
    const std::int32_t row = IntValue(member, args[0], 1, kMaxRow);
    const std::int32_t column = IntValue(member, args[1], 1, kMaxColumn);
    return {row, column, row, column};
}

class FontObject : public XlsxObject {
public:
    FontObject(std::shared_ptr<XlsxState> state, Styler styler)
        : XlsxObject(std::move(state), "Font"), styler_(std::move(styler)) {}

protected:
    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        ExpectArgCount(member, args, 0);
        if (Is(member, "Bold")) {
            const bool bold = BoolValue(member, value);
            styler_([bold](CellStyle& style) { style.bold = bold; });
            return true;
        }
        if (Is(member, "Size")) {
            const double size = IntValue(member, value, 1, 409);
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
    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        if (!Is(member, "LineStyle")) {
            return false;
        }
        ExpectArgCount(member, args, 0);
        IntValue(member, value, 1, 1); // only the thin continuous line is drawn by this application
        state().sheet->Frame(rect_);
        return true;
    }

private:
    CellRect rect_;
};

HorizontalAlign HorizontalFrom(const QString& member, const Value& value) {
    switch (IntValue(member, value, 1, 4)) {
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

VerticalAlign VerticalFrom(const QString& member, const Value& value) {
    switch (IntValue(member, value, 1, 3)) {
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
    std::unique_ptr<Automation> OnFunction(const QString& member, const Args& args) override {
        ExpectArgCount(member, args, 0);
        if (Is(member, "Font")) {
            auto sheet = state().sheet;
            const CellRect rect = rect_;
            return std::make_unique<FontObject>(
                sharedState(), [sheet, rect](const StyleEdit& edit) { sheet->StyleRange(rect, edit); });
        }
        if (Is(member, "Borders")) {
            return std::make_unique<BordersObject>(sharedState(), rect_);
        }
        return nullptr;
    }

    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        ExpectArgCount(member, args, 0);
        if (Is(member, "HorizontalAlignment")) {
            const HorizontalAlign align = HorizontalFrom(member, value);
            return Style([align](CellStyle& style) { style.horizontal = align; });
        }
        if (Is(member, "VerticalAlignment")) {
            const VerticalAlign align = VerticalFrom(member, value);
            return Style([align](CellStyle& style) { style.vertical = align; });
        }
        if (Is(member, "WrapText")) {
            const bool wrap = BoolValue(member, value);
            return Style([wrap](CellStyle& style) { style.wrapText = wrap; });
        }
        if (Is(member, "NumberFormat")) {
            const QString format = StringValue(member, value);
            return Style([format](CellStyle& style) { style.numberFormat = format; });
        }
        return false;
    }

    bool OnProcedure(const QString& member) override {
        if (!Is(member, "Merge")) {
            return false;
        }
        state().sheet->Merge(rect_);
        return true;
    }

private:
    bool Style(const StyleEdit& edit) {
        state().sheet->StyleRange(rect_, edit);
        return true;
    }

    CellRect rect_;
};

class RowObject : public XlsxObject {
public:
    RowObject(std::shared_ptr<XlsxState> state, std::int32_t row) : XlsxObject(std::move(state), "Row"), row_(row) {}

protected:
    std::unique_ptr<Automation> OnFunction(const QString& member, const Args& args) override {
        if (!Is(member, "Font")) {
            return nullptr;
        }
        ExpectArgCount(member, args, 0);
        auto sheet = state().sheet;
        const std::int32_t row = row_;
        return std::make_unique<FontObject>(sharedState(),
                                            [sheet, row](const StyleEdit& edit) { sheet->StyleRow(row, edit); });
    }

    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        if (!Is(member, "RowHeight")) {
            return false;
        }
        ExpectArgCount(member, args, 0);
        state().sheet->rowHeights[row_] = IntValue(member, value, 0, 409);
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
    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        if (!Is(member, "ColumnWidth")) {
            return false;
        }
        ExpectArgCount(member, args, 0);
        state().sheet->columnWidths[column_] = IntValue(member, value, 0, 255);
        return true;
    }

private:
    std::int32_t column_;
};

class ColumnsObject : public XlsxObject {
public:
    explicit ColumnsObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Columns") {}

protected:
    std::unique_ptr<Automation> OnGet(const QString& member, const Args& args) override {
        if (!Is(member, "Columns")) {
            return nullptr;
        }
        ExpectArgCount(member, args, 1);
        return std::make_unique<ColumnObject>(sharedState(), IntValue(member, args[0], 1, kMaxColumn));
    }
};

class PageSetupObject : public XlsxObject {
public:
    explicit PageSetupObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "PageSetup") {}

protected:
    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        ExpectArgCount(member, args, 0);
        PageModel& page = state().sheet->page;
        if (Is(member, "Zoom")) {
            SetZoom(member, value, page);
        } else if (Is(member, "LeftMargin")) {
            page.leftMargin = IntValue(member, value, 0, 1000);
        } else if (Is(member, "RightMargin")) {
            page.rightMargin = IntValue(member, value, 0, 1000);
        } else if (Is(member, "TopMargin")) {
            page.topMargin = IntValue(member, value, 0, 1000);
        } else if (Is(member, "BottomMargin")) {
            page.bottomMargin = IntValue(member, value, 0, 1000);
        } else if (Is(member, "FitToPagesWide")) {
            page.pagesWide = IntValue(member, value, 0, 32767);
        } else if (Is(member, "FitToPagesTall")) {
            page.pagesTall = IntValue(member, value, 0, 32767);
        } else {
            return false;
        }
        return true;
    }

private:
    // False hands the scale to the fit-to-pages counts; a number is a fixed scale in percent.
    static void SetZoom(const QString& member, const Value& value, PageModel& page) {
        if (std::holds_alternative<AutoBool>(value)) {
            if (BoolValue(member, value)) {
                throw SpreadsheetError("Zoom takes false or a percentage");
            }
            page.fitToPages = true;
            return;
        }
        page.zoom = IntValue(member, value, 10, 400);
        page.fitToPages = false;
    }
};

// Sheet names may not hold these characters, nor be empty or longer than 31 characters.
bool IsSheetName(const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    return !name.isEmpty() && name.size() <= 31 && !name.contains(forbidden);
}

class SheetObject : public XlsxObject {
public:
    explicit SheetObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Worksheet") {}

protected:
    std::unique_ptr<Automation> OnFunction(const QString& member, const Args& args) override {
        ExpectArgCount(member, args, 0);
        if (Is(member, "Columns")) {
            return std::make_unique<ColumnsObject>(sharedState());
        }
        if (Is(member, "PageSetup")) {
            return std::make_unique<PageSetupObject>(sharedState());
        }
        return nullptr;
    }

    std::unique_ptr<Automation> OnGet(const QString& member, const Args& args) override {
        if (Is(member, "Range")) {
            ExpectArgCount(member, args, 1);
            return std::make_unique<RangeObject>(sharedState(), RequireRect(member, args[0]));
        }
        if (Is(member, "Cells")) {
            return std::make_unique<RangeObject>(sharedState(), CellAt(member, args));
        }
        if (Is(member, "Rows")) {
            ExpectArgCount(member, args, 1);
            return std::make_unique<RowObject>(sharedState(), IntValue(member, args[0], 1, kMaxRow));
        }
        return nullptr;
    }

    bool OnPut(const QString& member, const Args& args, const Value& value) override {
        if (Is(member, "Name")) {
            ExpectArgCount(member, args, 0);
            SetName(StringValue(member, value));
            return true;
        }
        if (Is(member, "Cells")) {
            const CellRect cell = CellAt(member, args);
            state().sheet->SetValue(cell.firstRow, cell.firstColumn, StringValue(member, value));
            return true;
        }
        return false;
    }

private:
    void SetName(const QString& name) {
        if (!IsSheetName(name)) {
            throw SpreadsheetError(("\"" + name + "\" cannot name a worksheet").toStdString());
        }
        state().sheet->name = name;
    }
};

} // namespace

std::unique_ptr<Automation> CreateSheetObject(const std::shared_ptr<XlsxState>& state) {
    return std::make_unique<SheetObject>(state);
}

} // namespace reports
