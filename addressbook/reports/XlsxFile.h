#pragma once

#include "SheetModel.h"

#include <QString>

namespace reports {

// Writes `sheet` as a workbook of that one sheet to `path`, with the writer's scratch files in
// `workDir`. ReportNotWritten when the file cannot be written, ReportWriterError when the sheet
// holds what a workbook cannot.
void writeXlsxFile(const SheetModel& sheet, const QString& path, const QString& workDir);

} // namespace reports
