#pragma once

#include "ReportWriter.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>

namespace contacts {
struct ContactRecord;
}

namespace reports {

inline constexpr std::int32_t kFirstBlockRow = 5;

// Starts the workbook with its sheet "Отчёт", sets the column widths and writes the title (A1),
// `secondLine` (A2) and the column heads (row 4).
void writeReportHeader(ReportWriter& writer, const QString& secondLine);

// The single-record report writes its block with a few steps changed.
struct BlockOptions {
    bool textFormatFirstPhoneAndAddress = false; // "@" on the block's first D and E cells before their values
    std::function<void()> afterValues;           // runs once every value of the block is written
    bool drawFrame = true;                       // frame A4:E{last} right after the block
};

// Writes contact `storedRecord` as the block starting at `firstRow`; returns the block's last row.
std::int32_t writeContactBlock(ReportWriter& writer, const contacts::ContactRecord& storedRecord, std::int32_t firstRow,
                               const BlockOptions& options = {});

// Thin lines on every cell from the head row down to `lastRow`.
void drawFrame(ReportWriter& writer, std::int32_t lastRow);

// No zoom, 1-point margins, one page wide and `pagesTall` pages tall.
void applyPageSetup(ReportWriter& writer, std::int32_t pagesTall);

// A date in the short format of the user's locale (05.03.1980 in Russian).
QString shortDate(const QDate& date);
// The same for a stored date number; a number that is no calendar date gives an empty text.
QString shortDateOfNumber(double dateNumber);

} // namespace reports
