#pragma once

#include <QDialog>

namespace mainwindow {

// What an import or a sync did, line by line: too long for a message box when a phone's hundreds of
// contacts bring a few dozen remarks, so it is a text the user can scroll and copy.
class SummaryDialog : public QDialog {
    Q_OBJECT
public:
    SummaryDialog(const QString& name, const QString& title, const QString& summary, QWidget* parent);
};

} // namespace mainwindow
