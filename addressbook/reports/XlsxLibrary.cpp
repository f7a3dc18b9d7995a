#include "XlsxLibrary.h"

#include "ReportWriter.h"

#include <dlfcn.h>

#include <string>

namespace reports {
namespace {

// The name the library was built to be found under, from the same header the declarations come from.
constexpr const char* kLibraryName = "libxlsxwriter.so." LXW_SOVERSION;

std::string lastLoadError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown reason";
}

} // namespace

XlsxLibrary::XlsxLibrary() {
    // Never unloaded once loaded: the second report then costs no load, and the cryptography library
    // the spreadsheet library brings along is never taken out from under its own exit handlers.
    handle_ = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        throw ReportWriterError("the spreadsheet library could not be loaded: " + lastLoadError());
    }
    try {
        find(workbookNewOpt, "workbook_new_opt");
        find(workbookAddWorksheet, "workbook_add_worksheet");
        find(workbookAddFormat, "workbook_add_format");
        find(workbookClose, "workbook_close");
        find(worksheetSetColumn, "worksheet_set_column");
        find(worksheetMergeRange, "worksheet_merge_range");
        find(worksheetWriteString, "worksheet_write_string");
        find(worksheetWriteBlank, "worksheet_write_blank");
        find(worksheetSetRow, "worksheet_set_row");
        find(worksheetSetPaper, "worksheet_set_paper");
        find(worksheetSetMargins, "worksheet_set_margins");
        find(worksheetFitToPages, "worksheet_fit_to_pages");
        find(worksheetSetPrintScale, "worksheet_set_print_scale");
        find(formatSetBold, "format_set_bold");
        find(formatSetFontSize, "format_set_font_size");
        find(formatSetAlign, "format_set_align");
        find(formatSetTextWrap, "format_set_text_wrap");
        find(formatSetNumFormat, "format_set_num_format");
        find(formatSetBorder, "format_set_border");
        find(strerror, "lxw_strerror");
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

XlsxLibrary::~XlsxLibrary() {
    dlclose(handle_);
}

template <typename Function> void XlsxLibrary::find(Function& function, const char* name) {
    dlerror(); // cleared, so that the message below is this lookup's own
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        throw ReportWriterError(std::string("the spreadsheet library has no ") + name + ": " + lastLoadError());
    }
    function = reinterpret_cast<Function>(address);
}

} // namespace reports
