#pragma once

#include <xlsxwriter.h>

#include <memory>

namespace reports {

// The functions of the spreadsheet library that the report files call, looked up when a report is
// written. Linked to the program, the library and the cryptography library it brings along were loaded
// and relocated at every start, before the main window could appear, for a command most starts never
// run. Only the declarations of its header are used at build time; the types and constants stay its own.
class XlsxLibrary {
public:
    // Loads the library (once per process; later loads find it in place). ReportWriterError when the
    // library or one of its functions cannot be found.
    XlsxLibrary();
    ~XlsxLibrary();
    XlsxLibrary(const XlsxLibrary&) = delete;
    XlsxLibrary& operator=(const XlsxLibrary&) = delete;

    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&workbook_add_format) workbookAddFormat = nullptr;
    decltype(&workbook_close) workbookClose = nullptr;
    decltype(&worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&worksheet_merge_range) worksheetMergeRange = nullptr;
    decltype(&worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&worksheet_write_blank) worksheetWriteBlank = nullptr;
    decltype(&worksheet_set_row) worksheetSetRow = nullptr;
    decltype(&worksheet_set_paper) worksheetSetPaper = nullptr;
    decltype(&worksheet_set_margins) worksheetSetMargins = nullptr;
    decltype(&worksheet_fit_to_pages) worksheetFitToPages = nullptr;
    decltype(&worksheet_set_print_scale) worksheetSetPrintScale = nullptr;
    decltype(&format_set_bold) formatSetBold = nullptr;
    decltype(&format_set_font_size) formatSetFontSize = nullptr;
    decltype(&format_set_align) formatSetAlign = nullptr;
    decltype(&format_set_text_wrap) formatSetTextWrap = nullptr;
    decltype(&format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&format_set_border) formatSetBorder = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;

private:
    template <typename Function> void find(Function& function, const char* name);

    void* handle_ = nullptr;
};

} // namespace reports
