#include "ReportRun.h"

#include <ContactFile.h>
#include <ProgramFolder.h>

#include <exception>
#include <optional>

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

void RunDataPhase(const std::string& programFolder, Automation& excel, QProgressBar* bar,
                  const std::function<void(contacts::ContactFile&)>& body) {
    std::optional<contacts::ContactFile> file;
    std::exception_ptr notWritten;
    try {
        file.emplace(contacts::BasePath(programFolder));
        body(*file);
    } catch (const ReportNotWritten&) {
        // The report was made and then lost on its way to the user: that one is told.
        notWritten = std::current_exception();
        AbandonReport(excel, bar);
    } catch (...) {
        AbandonReport(excel, bar);
    }
    if (file) {
        file->Close();
    }
    if (notWritten) {
        std::rethrow_exception(notWritten);
    }
}

} // namespace reports
