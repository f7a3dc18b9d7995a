#pragma once

#include <QDialog>

namespace syncwindow {

// The last sync's summary: the counts and one line per contact in conflict or skipped, a text to scroll and copy.
class SyncSummaryDialog : public QDialog {
    Q_OBJECT
public:
    SyncSummaryDialog(const QString& summary, QWidget* parent);
};

} // namespace syncwindow
