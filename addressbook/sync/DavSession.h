#pragma once

#include "AddressBookServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSslError;

namespace davsync {

struct DavAnswer {
    int status = 0;
    QString reason;
    QByteArray body;
    QUrl url; // where the answer came from, after redirects
    QByteArray etag;
};

// Raises the ServerFailure an unexpected status means; `what` names the thing asked for, in Russian
// ("адресная книга", "карточка /path.vcf").
[[noreturn]] void failOnStatus(const DavAnswer& answer, const QString& what);

using DavHeaders = QList<QPair<QByteArray, QByteArray>>;

// HTTP(S) to one server with basic authentication, one request at a time. A request blocks on a private
// event loop, so the session works on a thread without an event loop of its own; its network objects
// are made at the first request, so every request must come from the thread of that first one. Certificates are checked
// against the system's, or against the pinned SHA-256 (raw 32 bytes, or its 64 hex digits) when the system does not
// trust the server's certificate.
class DavSession {
public:
    DavSession(const QString& user, const QString& password, const QByteArray& pinnedSha256);
    ~DavSession();
    DavSession(const DavSession&) = delete;
    DavSession& operator=(const DavSession&) = delete;

    // Any HTTP status comes back as an answer; only a failure to get one raises ServerFailure (the
    // address, the connection, the certificate). Redirects are followed within the same origin only.
    DavAnswer send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                   const DavHeaders& headers = {});

    // How long an answer may stay silent. Some servers (Radicale among them) say nothing until the whole
    // list of a large collection is made, which takes them more than a minute for ten thousand cards.
    static constexpr int kTransferTimeoutMs = 300000;

private:
    DavAnswer sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body, const DavHeaders& headers);
    void checkCertificate(QNetworkReply* reply, const QList<QSslError>& errors, QByteArray& untrustedSha256) const;
    ServerFailure untrustedCertificate(const QString& host, const QByteArray& sha256) const;
    [[noreturn]] void failTransport(QNetworkReply* reply, const QUrl& url, const QByteArray& untrustedSha256) const;

    std::unique_ptr<QNetworkAccessManager> manager_; // made at the first request, on the thread that sends
    QByteArray authorization_;
    QByteArray pinnedSha256_;
    bool answered_ = false; // the server has answered once: a refused connection now means it went away
};

} // namespace davsync
