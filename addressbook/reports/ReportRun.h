#pragma once

#include "Automation.h"

#include <cstdint>

class QProgressBar;

namespace reports {

// The progress bar of the main window as the reports drive it.
void ShowProgress(QProgressBar* bar);
void HideProgress(QProgressBar* bar);
// Repaints at once: the report runs inside the click handler, so no event would paint it meanwhile.
void SetProgress(QProgressBar* bar, std::int32_t percent);

// How a failed data phase ends: the spreadsheet is told to quit without asking and the bar goes away.
// If the spreadsheet refuses these calls too, that error goes on and the bar stays shown.
void AbandonReport(Automation& excel, QProgressBar* bar);

} // namespace reports
