#include "XlsxFile.h"

#include "Automation.h"
#include "RowHeights.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <set>
#include <vector>

namespace reports {
namespace {

constexpr std::uint8_t kPaperA4 = 9;
constexpr double kPointsPerInch = 72.0;

using Position = std::pair<std::int32_t, std::int32_t>;

void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        throw SpreadsheetError(std::string("the report file could not be written: ") + lxw_strerror(error));
    }
}

std::uint8_t HorizontalCode(HorizontalAlign align) {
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
    return LXW_ALIGN_NONE;
}

std::uint8_t VerticalCode(VerticalAlign align) {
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

// One workbook format per distinct look; a framed cell has all four edges, merged cells included.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

    lxw_format* For(const CellStyle& style, bool framed) {
        if (style == CellStyle{} && !framed) {
            return nullptr;
        }
        for (const auto& known : known_) {
            if (known.style == style && known.framed == framed) {
                return known.format;
            }
        }
        lxw_format* format = Make(style, framed);
        known_.push_back({style, framed, format});
        return format;
    }

private:
    lxw_format* Make(const CellStyle& style, bool framed) {
        lxw_format* format = workbook_add_format(workbook_);
        if (style.bold) {
            format_set_bold(format);
        }
        format_set_font_size(format, style.fontSize);
        if (style.horizontal != HorizontalAlign::General) {
            format_set_align(format, HorizontalCode(style.horizontal));
        }
        if (style.vertical != VerticalAlign::Bottom) {
            format_set_align(format, VerticalCode(style.vertical));
        }
        if (style.wrapText) {
            format_set_text_wrap(format);
        }
        if (!style.numberFormat.isEmpty()) {
            format_set_num_format(format, style.numberFormat.toUtf8().constData());
        }
        if (framed) {
            format_set_border(format, LXW_BORDER_THIN);
        }
        return format;
    }

    struct Known {
        CellStyle style;
        bool framed;
        lxw_format* format;
    };
    lxw_workbook* workbook_;
    std::vector<Known> known_;
};

class SheetWriter {
public:
    SheetWriter(const SheetModel& sheet, lxw_workbook* workbook, lxw_worksheet* worksheet)
        : sheet_(sheet), worksheet_(worksheet), formats_(workbook) {}

    void Write() {
        WriteColumns();
        WriteMerges();
        WriteCells();
        WriteRowHeights();
        WritePage();
    }

private:
    lxw_format* FormatAt(std::int32_t row, std::int32_t column) {
        const auto cell = sheet_.cells.find({row, column});
        const CellStyle style = cell == sheet_.cells.end() ? CellStyle{} : cell->second.style;
        return formats_.For(style, sheet_.IsFramed(row, column));
    }

    QByteArray TextAt(std::int32_t row, std::int32_t column) const {
        const auto cell = sheet_.cells.find({row, column});
        return cell == sheet_.cells.end() ? QByteArray() : CellText(cell->second.value).toUtf8();
    }

    void WriteColumns() {
        for (const auto& [column, width] : sheet_.columnWidths) {
            const auto index = static_cast<lxw_col_t>(column - 1);
            Check(worksheet_set_column(worksheet_, index, index, width, nullptr));
        }
    }

    // The top-left cell carries the value; each other cell then gets its own format back below.
    void WriteMerges() {
        for (const CellRect& merged : sheet_.merges) {
            Check(worksheet_merge_range(worksheet_, merged.firstRow - 1, static_cast<lxw_col_t>(merged.firstColumn - 1),
                                        merged.lastRow - 1, static_cast<lxw_col_t>(merged.lastColumn - 1),
                                        TextAt(merged.firstRow, merged.firstColumn).constData(),
                                        FormatAt(merged.firstRow, merged.firstColumn)));
            mergeCorners_.insert({merged.firstRow, merged.firstColumn});
        }
    }

    // Cells with content or style, then every framed cell, sorted and each once; a sorted vector
    // rather than a tree, as both the cells and each frame come in order and only need merging.
    std::vector<Position> UsedPositions() const {
        std::vector<Position> used;
        used.reserve(sheet_.cells.size());
        for (const auto& entry : sheet_.cells) {
            used.push_back(entry.first);
        }
        for (const CellRect& frame : sheet_.frames) {
            const auto framedFrom = static_cast<std::ptrdiff_t>(used.size());
            for (std::int32_t row = frame.firstRow; row <= frame.lastRow; ++row) {
                for (std::int32_t column = frame.firstColumn; column <= frame.lastColumn; ++column) {
                    used.emplace_back(row, column); // row by row: already in order
                }
            }
            std::inplace_merge(used.begin(), used.begin() + framedFrom, used.end());
        }
        used.erase(std::unique(used.begin(), used.end()), used.end());
        return used;
    }

    void WriteCells() {
        for (const auto& [row, column] : UsedPositions()) {
            if (mergeCorners_.contains({row, column})) {
                continue;
            }
            const auto lxwRow = static_cast<lxw_row_t>(row - 1);
            const auto lxwColumn = static_cast<lxw_col_t>(column - 1);
            const QByteArray text = TextAt(row, column);
            lxw_format* format = FormatAt(row, column);
            if (!text.isEmpty()) {
                Check(worksheet_write_string(worksheet_, lxwRow, lxwColumn, text.constData(), format));
            } else if (format != nullptr) {
                Check(worksheet_write_blank(worksheet_, lxwRow, lxwColumn, format));
            }
        }
    }

    void WriteRowHeights() {
        for (const auto& [row, height] : FitRowHeights(sheet_)) {
            Check(worksheet_set_row(worksheet_, static_cast<lxw_row_t>(row - 1), height, nullptr));
        }
    }

    void WritePage() {
        const PageModel& page = sheet_.page;
        worksheet_set_paper(worksheet_, kPaperA4);
        worksheet_set_margins(worksheet_, page.leftMargin / kPointsPerInch, page.rightMargin / kPointsPerInch,
                              page.topMargin / kPointsPerInch, page.bottomMargin / kPointsPerInch);
        if (page.fitToPages) {
            worksheet_fit_to_pages(worksheet_, static_cast<std::uint16_t>(page.pagesWide),
                                   static_cast<std::uint16_t>(page.pagesTall));
        } else {
            worksheet_set_print_scale(worksheet_, static_cast<std::uint16_t>(page.zoom));
        }
    }

    const SheetModel& sheet_;
    lxw_worksheet* worksheet_;
    Formats formats_;
    std::set<Position> mergeCorners_;
};

} // namespace

void WriteXlsxFile(const SheetModel& sheet, const QString& path, const QString& workDir) {
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray tempDir = QFile::encodeName(workDir);
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (workbook == nullptr) {
        throw SpreadsheetError("the report workbook could not be created");
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
    try {
        if (worksheet == nullptr) {
            throw SpreadsheetError("the report sheet could not be added");
        }
        SheetWriter(sheet, workbook, worksheet).Write();
    } catch (...) {
        workbook_close(workbook); // frees the workbook; the half-written file is the caller's to remove
        throw;
    }
    Check(workbook_close(workbook));
}

} // namespace reports
