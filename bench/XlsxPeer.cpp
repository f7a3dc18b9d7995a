/*
 * Writes the report workbook with libxlsxwriter in one pass. writePlainReport opens the workbook
 * and has writeHeader fill rows 0 to 3 with column widths, two merged title rows and the column
 * heads. From row 4 on, each live record becomes a block written by writeBlock, whose cell formats
 * come from one BlockFormats built once for the workbook. Texts go from code page 1251 to UTF-8
 * before they are written. The file itself is only produced at workbook_close, so write errors
 * surface there.
 */
#include "XlsxPeer.h"

#include "Cp1251.h"
#include "DateNumber.h"

#include <QString>

#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace bench {
namespace {

std::string utf8(const std::string& cp1251) {
    // The bytes pass through UTF-16 first; every 1251 byte maps to a character, so the conversion
    // cannot fail.
    return QString::fromStdU16String(contacts::fromCp1251(cp1251)).toStdString();
}

std::string shortDate(double dateNumber) {
    const auto date = contacts::civilFromDateNumber(dateNumber);
    // No civil date gives an empty string, and writeBlock then writes the birth-date cell blank.
    if (!date) {
        return {};
    }
    // Sixteen bytes hold "dd.mm.yyyy" (ten characters plus the terminator); snprintf cuts a wider
    // year rather than overrun.
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date->day, date->month, date->year);
    return text;
}

// Cell formats of a record block: by column kind (name, middle, address) and first row or not.
class BlockFormats {
public:
    explicit BlockFormats(lxw_workbook* workbook) {
        // Six formats stored at kind * 2 + first: the address column's first row, for example,
        // sits at 2 * 2 + 1 = 5.
        for (int kind = 0; kind < 3; ++kind) {
            for (int first = 0; first < 2; ++first) {
                lxw_format* format = workbook_add_format(workbook);
                format_set_font_size(format, first == 1 ? 10 : 11);
                format_set_align(format, kind == 0 ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
                format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
                // The middle columns (date, mail, phone) keep their text on one line.
                if (kind != 1) {
                    format_set_text_wrap(format);
                }
                format_set_border(format, LXW_BORDER_THIN);
                formats_[static_cast<std::size_t>(kind * 2 + first)] = format;
            }
        }
    }

    lxw_format* at(int column, bool firstRow) const {
        // Column 0 maps to kind 0, column 4 to kind 2, and columns 1 to 3 to kind 1.
        const int kind = column == 0 ? 0 : (column == 4 ? 2 : 1);
        return formats_[static_cast<std::size_t>(kind * 2 + (firstRow ? 1 : 0))];
    }

private:
    std::array<lxw_format*, 6> formats_{};
};

void writeHeader(lxw_workbook* workbook, lxw_worksheet* sheet, const std::string& reportDate) {
    const std::array<double, 5> widths{25, 10, 30, 20, 25};
    for (lxw_col_t column = 0; column < 5; ++column) {
        worksheet_set_column(sheet, column, column, widths[column], nullptr);
    }
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    worksheet_merge_range(sheet, 0, 0, 0, 4, "Отчёт", title);
    const std::string second = "по записям в записной книжке на " + reportDate + " года.";
    worksheet_merge_range(sheet, 1, 0, 1, 4, second.c_str(), title);
    lxw_format* heads = workbook_add_format(workbook);
    format_set_bold(heads);
    format_set_font_size(heads, 12);
    format_set_align(heads, LXW_ALIGN_CENTER);
    format_set_align(heads, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(heads, LXW_BORDER_THIN);
    // Row 2 stays empty between the titles and the 40-point-high head row.
    worksheet_set_row(sheet, 3, 40, nullptr);
    const std::array<const char*, 5> names{"ФИО", "Дата рож.", "Е-Mail", "Телефон", "Почтовый адрес"};
    for (lxw_col_t column = 0; column < 5; ++column) {
        worksheet_write_string(sheet, 3, column, names[column], heads);
    }
}

// Writes one block from row `first` (0-based); returns its last row.
lxw_row_t writeBlock(lxw_worksheet* sheet, const BlockFormats& formats, const contacts::ContactRecord& storedRecord,
                     lxw_row_t first) {
    // A block has at most three rows. Mails and phones fill rows from the top, skipping empty
    // fields, so a record with only Mail2 shows it in row 0.
    std::array<std::array<std::string, 5>, 3> cells;
    cells[0][0] = utf8(storedRecord.FIO);
    cells[0][1] = shortDate(storedRecord.DataRojd);
    cells[0][4] = utf8(storedRecord.Adr);
    lxw_row_t mails = 0;
    lxw_row_t phones = 0;
    for (const std::string* mail : {&storedRecord.Mail1, &storedRecord.Mail2, &storedRecord.Mail3}) {
        if (!mail->empty()) {
            cells[mails++][2] = utf8(*mail);
        }
    }
    for (const std::string* phone : {&storedRecord.Tel1, &storedRecord.Tel2, &storedRecord.Tel3}) {
        if (!phone->empty()) {
            cells[phones++][3] = utf8(*phone);
        }
    }
    // For example, 2 mails and 3 phones give 3 rows, and a record with neither still gets 1.
    const lxw_row_t rows = std::max<lxw_row_t>({1, mails, phones});
    const lxw_row_t last = first + rows - 1;
    // Merged ranges first, with the value in their top cell; the loop below then skips those cells.
    std::array<lxw_row_t, 5> top{first, first, first, first, first};
    if (last > first) {
        // Mail and phone columns merge from their last filled row down to the block's end. With
        // first 10, one mail and three phones, last is 12: the mail column merges rows 10 to 12,
        // while top[3] = 12 equals last and stays unmerged. With no mails, max gives the first
        // row, so the whole column merges as one blank cell.
        top[2] = first + std::max<lxw_row_t>(mails, 1) - 1;
        top[3] = first + std::max<lxw_row_t>(phones, 1) - 1;
        for (lxw_col_t column = 0; column < 5; ++column) {
            if (top[column] < last) {
                worksheet_merge_range(sheet, top[column], column, last, column,
                                      cells[top[column] - first][column].c_str(),
                                      formats.at(column, top[column] == first));
            }
        }
    }
    for (lxw_row_t row = first; row <= last; ++row) {
        for (lxw_col_t column = 0; column < 5; ++column) {
            // A merged range's top cell already received its value and format from
            // worksheet_merge_range.
            if (row == top[column] && top[column] < last) {
                continue;
            }
            const std::string& text = cells[row - first][column];
            lxw_format* format = formats.at(column, row == first);
            if (text.empty()) {
                worksheet_write_blank(sheet, row, column, format);
            } else {
                worksheet_write_string(sheet, row, column, text.c_str(), format);
            }
        }
    }
    return last;
}

} // namespace

void writePlainReport(const std::vector<contacts::ContactRecord>& book, const std::string& path,
                      const std::string& reportDate) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Отчёт");
    writeHeader(workbook, sheet, reportDate);
    const BlockFormats formats(workbook);
    lxw_row_t row = 4;
    for (const contacts::ContactRecord& storedRecord : book) {
        // Only Deleted == 1 marks a free slot; any other value is reported.
        if (storedRecord.Deleted != 1) {
            // The next block starts on the row after this block's last row.
            row = writeBlock(sheet, formats, storedRecord, row) + 1;
        }
    }
    worksheet_set_paper(sheet, 9);
    // The margins are in inches, so 1/72 is one point on each side.
    worksheet_set_margins(sheet, 1.0 / 72, 1.0 / 72, 1.0 / 72, 1.0 / 72);
    // One page wide, and up to 100 pages tall.
    worksheet_fit_to_pages(sheet, 1, 100);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace bench
