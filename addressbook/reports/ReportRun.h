#pragma once

#include "ReportWriter.h"

#include <cstdint>
#include <functional>
#include <string>

class QProgressBar;

namespace contacts {
class ContactFile;
}

namespace reports {

// The progress bar of the main window as the reports drive it.
void showProgress(QProgressBar* bar);
void hideProgress(QProgressBar* bar);
// Repaints at once: the report runs inside the click handler, so no event would paint it meanwhile.
void setProgress(QProgressBar* bar, std::int32_t percent);

// How a failed data phase ends: the workbook is dropped without asking and the bar goes away.
// If the writer refuses that too, its error goes on and the bar stays shown.
void abandonReport(ReportWriter& writer, QProgressBar* bar);

// The data phase of a report: opens "Base.dat" and runs `body` on it; any error abandons the report
// silently, except ReportNotWritten, which abandons it and goes on to the error box. The file is
// closed when, and only when, it was opened.
void runDataPhase(const std::string& programFolder, ReportWriter& writer, QProgressBar* bar,
                  const std::function<void(contacts::ContactFile&)>& body);

} // namespace reports
