#include "RunningCopy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

namespace mainwindow {
namespace {

constexpr int kAnswerWaitMs = 3000;
const QByteArray kFrontRequest = QByteArrayLiteral("front\n");

// The book's folder as a short name that fits a socket path.
std::string copyName(const std::string& folder) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(folder), QCryptographicHash::Sha256);
    return "Vellumar-" + digest.toHex().left(16).toStdString();
}

QString socketPath(const std::string& runtimeFolder, const std::string& name) {
    if (runtimeFolder.empty()) {
        return {};
    }
    return QString::fromStdString(runtimeFolder + "/" + name + ".socket");
}

bool sendFrontRequest(const QString& socketPath, QDeadlineTimer deadline) {
    // The running copy may still be starting and not yet listening: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kFrontRequest);
            const bool sent = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace

RunningCopy::RunningCopy(const std::string& folder, const std::string& runtimeFolder)
    : marker_(copyName(folder), runtimeFolder), socketPath_(socketPath(runtimeFolder, copyName(folder))) {}

RunningCopy::~RunningCopy() = default;

bool RunningCopy::handOverToRunningCopy() {
    if (!marker_.anotherRunning()) {
        return false;
    }
    sendFrontRequest(socketPath_, QDeadlineTimer(kAnswerWaitMs));
    return true;
}

void RunningCopy::listenForLaterStarts() {
    if (!marker_.held() || socketPath_.isEmpty() || server_) {
        return;
    }
    // We hold the marker, so a socket left under the name belongs to a copy that has ended.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &RunningCopy::answerLaterStart);
    // Without the socket this copy still runs; later starts then end without bringing it forward.
    server_->listen(socketPath_);
}

void RunningCopy::answerLaterStart() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->canReadLine()) {
                socket->readAll();
                emit frontRequested();
            }
        });
    }
}

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    // An open editor or dialog keeps the input: it comes forward with its owner.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != &window) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace mainwindow
