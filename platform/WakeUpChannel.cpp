#include "WakeUpChannel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string channelPath(const std::string& name, const std::string& folder) {
    return folder + "/" + name + ".wake";
}

int openNoInterrupt(const std::string& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isOwnFifo(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_uid == geteuid();
}

// Read and write on one descriptor (Linux allows it for a FIFO): with a writer always present, the
// reader never sees the end of the stream after a second start closes its side, so the notifier
// does not fire without end.
int openFreshFifo(const std::string& path) {
    // Whatever an earlier copy left under the name goes: only the holder of the marker gets here.
    ::unlink(path.c_str());
    if (mkfifo(path.c_str(), 0600) != 0) {
        return -1;
    }
    const int fd = openNoInterrupt(path, O_RDWR);
    if (fd >= 0 && !isOwnFifo(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The running copy may close its end between our open and our write; the SIGPIPE that follows would
// end this process with a signal instead of quietly. It is blocked for the write and a pending one
// taken back before the mask is restored.
bool writeOneByte(int fd) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const char byte = 1;
    ssize_t written = -1;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written == 1;
}

} // namespace

WakeUpListener::WakeUpListener(const std::string& name, const std::string& folder, QObject* parent) : QObject(parent) {
    if (folder.empty()) {
        return;
    }
    path_ = channelPath(name, folder);
    fd_ = openFreshFifo(path_);
    if (fd_ < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WakeUpListener::drain);
}

WakeUpListener::~WakeUpListener() {
    if (fd_ < 0) {
        return;
    }
    delete notifier_;
    // Removed while the marker is still held, so it is never a newer copy's FIFO that goes.
    ::unlink(path_.c_str());
    ::close(fd_);
}

void WakeUpListener::drain() {
    char buffer[64];
    ssize_t count = 0;
    do {
        count = ::read(fd_, buffer, sizeof buffer);
    } while (count > 0 || (count < 0 && errno == EINTR));
    emit wakeUpRequested();
}

bool wakeRunningCopy(const std::string& name, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Write-only and non-blocking: the open fails at once (ENXIO) when no copy holds the FIFO open.
    const int fd = openNoInterrupt(channelPath(name, folder), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool sent = isOwnFifo(fd) && writeOneByte(fd);
    ::close(fd);
    return sent;
}

} // namespace platform
