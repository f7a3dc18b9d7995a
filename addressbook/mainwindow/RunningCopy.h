#pragma once

#include "SingleInstance.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;
class QWidget;

namespace mainwindow {

// One address book window per book and user: a second start for the same data folder asks the copy that
// already runs to bring its window to the front, and then ends. Two copies on one book would each keep a
// list of their own, and a list that is out of date is how contacts get written over.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    // `folder` is the data folder; copies for other books run side by side.
    explicit RunningCopy(const std::string& folder,
                         const std::string& runtimeFolder = platform::SingleInstance::runtimeFolder());
    ~RunningCopy() override;

    // True when another copy runs for this book; it has then been asked to come to the front (as far as it
    // answers within a few seconds) and this one should end.
    bool handOverToRunningCopy();

    // From now on later starts for this book make frontRequested come.
    void listenForLaterStarts();

signals:
    void frontRequested();

private:
    void answerLaterStart();
    platform::SingleInstance marker_;
    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

// Shows the window un-minimised, on top and active, with the dialog it may have open over it.
void bringToFront(QWidget& window);

} // namespace mainwindow
