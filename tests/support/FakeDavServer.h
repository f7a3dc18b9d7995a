#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// A small HTTP/1.1 server on 127.0.0.1 for the answers a real CardDAV server does not give on demand
// (no collection sync, a redirect elsewhere, a connection cut mid-answer). It runs on the test's thread:
// the client's blocking calls spin an event loop, which serves it. One request per connection.
class FakeDavServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    // The whole answer as sent on the wire; an empty answer closes the connection without one.
    using Responder = std::function<QByteArray(const Request&)>;

    explicit FakeDavServer(Responder responder) : responder_(std::move(responder)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    QUrl url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QList<Request>& requests() const { return requests_; }

    static QByteArray answer(int status, const QByteArray& body = {}, const QList<QByteArray>& headers = {}) {
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\n";
        for (const QByteArray& header : headers) {
            bytes += header + "\r\n";
        }
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return bytes;
    }
    static QByteArray multistatus(int status, const QByteArray& xml) {
        return answer(status, xml, {"Content-Type: application/xml; charset=utf-8"});
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (std::optional<Request> request = parse(*buffer)) {
                    buffer->clear();
                    requests_.append(*request);
                    const QByteArray reply = responder_(*request);
                    socket->write(reply);
                    socket->disconnectFromHost();
                }
            });
        }
    }

    static std::optional<Request> parse(const QByteArray& bytes) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) {
            return std::nullopt;
        }
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (bytes.size() < end + 4 + length) {
            return std::nullopt;
        }
        request.body = bytes.mid(end + 4, length);
        return request;
    }

    QTcpServer server_;
    Responder responder_;
    QList<Request> requests_;
};
