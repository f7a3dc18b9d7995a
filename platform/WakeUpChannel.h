#pragma once

#include <QObject>

#include <string>

class QSocketNotifier;

namespace platform {

// How a second start of a program reaches the copy that already runs: a FIFO "<name>.wake" beside the
// single-instance marker in the user's runtime folder. The running copy keeps it open; a second start
// writes one byte into it and ends. A FIFO and not a process id with a signal: a name nobody reads
// refuses the writer at once (no process to hit by mistake when an old id is reused), and a byte
// that comes early waits in the pipe instead of ending the program as an unhandled signal would.
class WakeUpListener : public QObject {
    Q_OBJECT
public:
    // To be made only by the copy that holds the marker, so no two copies fight over the name.
    // Without a usable folder there is simply nothing to listen on.
    explicit WakeUpListener(const std::string& name, const std::string& folder, QObject* parent = nullptr);
    ~WakeUpListener() override;
    WakeUpListener(const WakeUpListener&) = delete;
    WakeUpListener& operator=(const WakeUpListener&) = delete;

    bool listening() const { return fd_ >= 0; }

signals:
    // Another start asked for the program; several asks that come together arrive as one.
    void wakeUpRequested();

private:
    void drain();

    std::string path_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

// Asks the running copy to come forward. Never waits and shows nothing: false when no copy listens.
bool wakeRunningCopy(const std::string& name, const std::string& folder);

} // namespace platform
