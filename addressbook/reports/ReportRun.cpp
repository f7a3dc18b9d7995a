/*
 * Drives the main window's progress bar and runs a report's data phase. runDataPhase opens the
 * contact file and runs the report's body on it. Any exception abandons the workbook, after which
 * the file is closed, and only ReportNotWritten is thrown on past that.
 */
#include "ReportRun.h"

#include <ContactFile.h>
#include <ProgramFolder.h>

#include <exception>
#include <optional>

#include <QProgressBar>

namespace reports {

void showProgress(QProgressBar* bar) {
    bar->show();
}

void hideProgress(QProgressBar* bar) {
    bar->hide();
}

void setProgress(QProgressBar* bar, std::int32_t percent) {
    // An unchanged value returns early, so it also skips the forced repaint.
    if (bar->value() == percent) {
        return;
    }
    bar->setValue(percent);
    bar->repaint();
}

void abandonReport(ReportWriter& writer, QProgressBar* bar) {
    writer.quit();
    hideProgress(bar);
}

void runDataPhase(const std::string& programFolder, ReportWriter& writer, QProgressBar* bar,
                  const std::function<void(contacts::ContactFile&)>& body) {
    std::optional<contacts::ContactFile> file;
    std::exception_ptr notWritten;
    try {
        file.emplace(contacts::basePath(programFolder));
        body(*file);
    } catch (const ReportNotWritten&) {
        // The report was made and then lost on its way to the user: that one is told.
        notWritten = std::current_exception();
        abandonReport(writer, bar);
    } catch (...) {
        abandonReport(writer, bar);
    }
    if (file) {
        file->close();
    }
    // The error is thrown again only after the close, so the file is already closed when the error
    // box appears.
    if (notWritten) {
        std::rethrow_exception(notWritten);
    }
}

} // namespace reports
