#include "ReportRun.h"

#include <QProgressBar>

namespace reports {

void ShowProgress(QProgressBar* bar) {
    bar->show();
}

void HideProgress(QProgressBar* bar) {
    bar->hide();
}

void SetProgress(QProgressBar* bar, std::int32_t percent) {
    if (bar->value() == percent) {
        return;
    }
    bar->setValue(percent);
    bar->repaint();
}

void AbandonReport(Automation& excel, QProgressBar* bar) {
    excel.Set(QStringLiteral("DisplayAlerts"), Bool(false));
    excel.Procedure(QStringLiteral("Quit"));
    HideProgress(bar);
}

} // namespace reports
