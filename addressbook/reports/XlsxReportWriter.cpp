/*
 * Keeps the report a script is building as an optional in-memory sheet, checks every argument
 * against the workbook's limits before it touches the sheet, and writes a file only when the
 * report is shown. startWorkbook must come first: every other call goes through sheet(), which
 * throws while the sheet is absent, and both show and quit empty it, so a second show fails. On
 * show the finished sheet is moved out, written into a fresh private folder and handed to the
 * opener; a failure after the folder is made removes it again.
 */
#include "XlsxReportWriter.h"

#include "CellAddress.h"
#include "ReportFolder.h"
#include "XlsxFile.h"

#include <SpreadsheetOpener.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reports {
namespace {

// Larger ranges are valid addresses but more than a report ever formats; refusing them keeps memory bounded.
constexpr std::int64_t kMaxStyledCells = 1'000'000;

// Bounds are inclusive: with low 1 and high 409, both 1 and 409 pass and 0 throws, naming `what`
// in the message. Returning the value lets a check sit inside an assignment.
std::int32_t requireNumber(const char* what, std::int32_t value, std::int32_t low, std::int32_t high) {
    if (value < low || value > high) {
        throw ReportWriterError(std::string(what) + ": " + std::to_string(value) + " is not a number from " +
                                std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

void requireCell(std::int32_t row, std::int32_t column) {
    requireNumber("row", row, 1, kMaxRow);
    requireNumber("column", column, 1, kMaxColumn);
}

// Both corners are checked before the order test. The area is taken in 64 bits so the product of
// two 32-bit spans cannot overflow before the comparison; rows 1 to 3 by columns 1 to 2 give 3 × 2
// = 6.
const CellRect& requireRange(const CellRect& range) {
    requireCell(range.firstRow, range.firstColumn);
    requireCell(range.lastRow, range.lastColumn);
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn) {
        throw ReportWriterError("a range must start at its top-left cell");
    }
    const std::int64_t area =
        static_cast<std::int64_t>(range.lastRow - range.firstRow + 1) * (range.lastColumn - range.firstColumn + 1);
    if (area > kMaxStyledCells) {
        throw ReportWriterError(
            (rangeName(range.firstColumn, range.firstRow, range.lastColumn, range.lastRow) + " is too large")
                .toStdString());
    }
    return range;
}

double requireMargin(double points) {
    // Written as a negated range test so NaN, which fails every comparison, is refused too.
    if (!(points >= 0 && points <= 1000)) {
        throw ReportWriterError("a margin is from 0 to 1000 points");
    }
    return points;
}

// Sheet names may not hold these characters, nor be empty or longer than 31 characters.
bool isSheetName(const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    return !name.isEmpty() && name.size() <= 31 && !name.contains(forbidden);
}

// The file exists with owner-only rights before the writer fills it, so its content is never readable
// by others, whatever the umask.
void createPrivateFile(const QString& path) {
    int fd = -1;
    do {
        // O_EXCL makes the open fail if anything already sits at the path, so the writer never
        // fills a file it did not create; only EINTR is retried.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The errno of the failed open is passed on unchanged.
        throw ReportNotWritten(errno);
    }
    ::close(fd);
}

// A report folder that goes again, with whatever was written into it, unless the report was handed on.
class FolderUntilShown {
public:
    explicit FolderUntilShown(QString path) : path_(std::move(path)) {}
    // Runs on every exit from writeAndOpen, exceptions from writing or opening included, so a
    // half-finished report folder is not left behind.
    ~FolderUntilShown() {
        if (!kept_) {
            QDir(path_).removeRecursively();
        }
    }
    FolderUntilShown(const FolderUntilShown&) = delete;
    FolderUntilShown& operator=(const FolderUntilShown&) = delete;
    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

} // namespace

XlsxReportWriter::XlsxReportWriter(platform::SpreadsheetOpener& opener, QString tempRoot)
    : opener_(opener), tempRoot_(std::move(tempRoot)) {}

SheetModel& XlsxReportWriter::sheet() {
    if (!sheet_) {
        throw ReportWriterError("there is no workbook to write to");
    }
    return *sheet_;
}

void XlsxReportWriter::styleRange(const CellRect& range, const StyleEdit& edit) {
    sheet().styleRange(requireRange(range), edit);
}

void XlsxReportWriter::startWorkbook(const QString& sheetName) {
    if (!isSheetName(sheetName)) {
        throw ReportWriterError(("\"" + sheetName + "\" cannot name a worksheet").toStdString());
    }
    sheet_.emplace(sheetName);
}

void XlsxReportWriter::setColumnWidth(std::int32_t column, std::int32_t width) {
    // An out-of-range column throws before operator[] can add an entry to the map.
    sheet().columnWidths[requireNumber("column", column, 1, kMaxColumn)] = requireNumber("column width", width, 0, 255);
}

void XlsxReportWriter::setRowHeight(std::int32_t row, std::int32_t height) {
    sheet().rowHeights[requireNumber("row", row, 1, kMaxRow)] = requireNumber("row height", height, 0, 409);
}

void XlsxReportWriter::setCellText(std::int32_t row, std::int32_t column, const QString& text) {
    requireCell(row, column);
    sheet().setValue(row, column, text);
}

void XlsxReportWriter::setNumberFormat(std::int32_t row, std::int32_t column, const QString& format) {
    // A one-cell range, so it meets the same checks as any other range.
    styleRange(CellRect{row, column, row, column}, [&format](CellStyle& style) { style.numberFormat = format; });
}

void XlsxReportWriter::merge(const CellRect& range) {
    sheet().merge(requireRange(range));
}

void XlsxReportWriter::setBold(const CellRect& range) {
    styleRange(range, [](CellStyle& style) { style.bold = true; });
}

void XlsxReportWriter::setFontSize(const CellRect& range, std::int32_t points) {
    // Checked as an integer, then widened to the double the style holds.
    const double size = requireNumber("font size", points, 1, 409);
    styleRange(range, [size](CellStyle& style) { style.fontSize = size; });
}

void XlsxReportWriter::setRowFontSize(std::int32_t row, std::int32_t points) {
    requireNumber("row", row, 1, kMaxRow);
    const double size = requireNumber("font size", points, 1, 409);
    // Only the row is checked here; no column range is built or limited.
    sheet().styleRow(row, [size](CellStyle& style) { style.fontSize = size; });
}

void XlsxReportWriter::setHorizontalAlignment(const CellRect& range, HorizontalAlign align) {
    styleRange(range, [align](CellStyle& style) { style.horizontal = align; });
}

void XlsxReportWriter::setVerticalAlignment(const CellRect& range, VerticalAlign align) {
    styleRange(range, [align](CellStyle& style) { style.vertical = align; });
}

void XlsxReportWriter::setWrapText(const CellRect& range) {
    styleRange(range, [](CellStyle& style) { style.wrapText = true; });
}

void XlsxReportWriter::drawBorders(const CellRect& range) {
    sheet().frame(requireRange(range));
}

void XlsxReportWriter::setPageSetup(const PageSetup& page) {
    // Every field is checked before the sheet is touched, so a failing call leaves the earlier
    // page setup in place.
    requireNumber("zoom", page.zoom, 10, 400);
    requireNumber("pages wide", page.pagesWide, 0, 32767);
    requireNumber("pages tall", page.pagesTall, 0, 32767);
    for (const double margin : {page.leftMargin, page.rightMargin, page.topMargin, page.bottomMargin}) {
        requireMargin(margin);
    }
    sheet().page = page;
}

// Showing writes the workbook out once; what the user does with it afterwards is theirs.
void XlsxReportWriter::show() {
    // The sheet is moved out and the optional reset before writing, so the workbook is gone even
    // when writing or opening throws, and any later call meets "there is no workbook".
    const SheetModel finished = std::move(sheet());
    sheet_.reset();
    writeAndOpen(finished);
}

void XlsxReportWriter::quit() {
    sheet_.reset();
}

void XlsxReportWriter::writeAndOpen(const SheetModel& sheet) {
    const QString root = tempRoot_.isEmpty() ? temporaryRoot() : tempRoot_;
    // First, so that a temporary folder filled by earlier reports has room for this one.
    removeOldReportFolders(root);
    // Made right after the folder exists, so every throw from here on removes it.
    FolderUntilShown folder(makeReportFolder(root));
    const QString path = folder.path() + QLatin1Char('/') + kReportFileName;
    createPrivateFile(path);
    // The writer's scratch files go into the same folder and so leave with it on failure.
    writeXlsxFile(sheet, path, folder.path());
    // When no application takes the report, the throw lets the guard remove the folder with the
    // written file in it.
    if (!opener_.openWorkbook(path)) {
        throw ReportWriterError("no application opened the report");
    }
    folder.keep(); // the spreadsheet application reads it after we are done, however late it starts
}

} // namespace reports
