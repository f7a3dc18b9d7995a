/*
 * Sends WebDAV requests over HTTP(S) and turns failures into ServerFailure. A DavSession holds the
 * Basic authorization header, an optional pinned certificate digest and a network manager built on
 * first use. send follows redirects itself within one origin; sendOnce makes one request and
 * blocks in a local event loop until it ends. checkCertificate runs during the TLS handshake and
 * leaves the peer's digest for failTransport to report. HTTP error statuses come back in DavAnswer
 * for callers to pass to failOnStatus; answered_ records that some request got a status, so later
 * failures read as network trouble rather than a wrong address.
 */
#include "DavSession.h"

#include "AddressBookServer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include <algorithm>

namespace davsync {

namespace {

// Up to five redirects are followed; the sixth answer is returned as it is, even when it redirects
// again.
constexpr int kMaxRedirects = 5;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

QByteArray rawDigest(const QByteArray& pinned) {
    // Sixty-four characters are read as the hex form of a 32-byte SHA-256; any other length is
    // taken as the raw digest.
    if (pinned.size() == 64) {
        return QByteArray::fromHex(pinned);
    }
    return pinned;
}

QString hostOf(const QUrl& url) {
    // The port is shown only when the address names it.
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

// Only an answer sent as it is can be measured against its Content-Length; a compressed one is longer
// once Qt has unpacked it.
bool isCutOff(const QNetworkReply& reply, const QByteArray& body) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    bool known = false;
    const qint64 announced = reply.rawHeader("Content-Length").trimmed().toLongLong(&known);
    // Content-Length 1000 with 600 unencoded bytes counts as cut off; a gzip answer, or one
    // without a Content-Length, is never judged.
    return known && (encoding.isEmpty() || encoding == "identity") && body.size() < announced;
}

} // namespace

void failOnStatus(const DavAnswer& answer, const QString& what) {
    // Always throws; `what` names the request in the message, except for 401.
    switch (answer.status) {
    case 401:
        throw ServerFailure(ServerProblem::Authentication,
                            QStringLiteral("Сервер не принял имя пользователя или пароль."), answer.status);
    case 403:
        throw ServerFailure(ServerProblem::Authentication,
                            QStringLiteral("Сервер не даёт этому пользователю доступа (%1).").arg(what), answer.status);
    case 404:
        throw ServerFailure(ServerProblem::NotFound, QStringLiteral("На сервере не найдено (%1).").arg(what),
                            answer.status);
    case 412:
        throw ServerFailure(ServerProblem::PreconditionFailed,
                            QStringLiteral("За это время изменено на сервере (%1).").arg(what), answer.status);
    default:
        throw ServerFailure(ServerProblem::Server,
                            QStringLiteral("Сервер ответил ошибкой %1 %2 (%3).")
                                .arg(QString::number(answer.status), answer.reason, what),
                            answer.status);
    }
}

DavSession::DavSession(const QString& user, const QString& password, const QByteArray& pinnedSha256)
    : authorization_("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()),
      pinnedSha256_(rawDigest(pinnedSha256)) {}

DavSession::~DavSession() = default;

DavAnswer DavSession::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                           const DavHeaders& headers) {
    QUrl target = url;
    for (int hop = 0;; ++hop) {
        DavAnswer answer = sendOnce(method, target, body, headers);
        // An answer is returned when it is not a redirect, has no Location, or comes at the hop
        // limit.
        if (!isRedirect(answer.status) || answer.url.isEmpty() || hop == kMaxRedirects) {
            return answer;
        }
        // Resolved against the current target, so a relative Location works.
        const QUrl next = target.resolved(answer.url);
        // The password goes with every request: never to another host, nor down from HTTPS to HTTP.
        if (!sameOrigin(next, target)) {
            throw ServerFailure(ServerProblem::Server,
                                QStringLiteral("Сервер %1 отсылает на другой адрес (%2); по нему запрос не отправлен.")
                                    .arg(hostOf(target), next.toDisplayString(QUrl::RemoveUserInfo)),
                                answer.status);
        }
        target = next;
    }
}

DavAnswer DavSession::sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                               const DavHeaders& headers) {
    // A malformed address fails before any connection is tried, as an address problem.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty()) {
        throw ServerFailure(ServerProblem::Address,
                            QStringLiteral("Адрес сервера «%1» неверен: нужен адрес вида https://сервер/путь.")
                                .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization_);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // Qt must not follow redirects itself, or the same-origin check in send would be bypassed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cached answers would carry stale bodies and ETags, so every request goes to the network.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kTransferTimeoutMs);

    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
    }
    // The reply is owned here and deleted when this call returns.
    std::unique_ptr<QNetworkReply> reply(manager_->sendCustomRequest(request, method, body));
    QByteArray untrustedSha256;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                     [&](const QList<QSslError>& errors) { checkCertificate(reply.get(), errors, untrustedSha256); });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished has emitted its signal, and waiting would never end.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below the content range are the connection's: an answer cut off mid-body has a status too.
    const bool connectionFailed =
        reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || connectionFailed) {
        failTransport(reply.get(), url, untrustedSha256);
    }
    // Set only once a status came back, so later failures are reported as network trouble rather
    // than a wrong address.
    answered_ = true;
    DavAnswer answer;
    answer.status = status.toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply->readAll();
    // Qt does not always report a connection closed before the announced length as an error.
    if (isCutOff(*reply, answer.body)) {
        throw ServerFailure(ServerProblem::Network,
                            QStringLiteral("Связь с сервером %1 прервалась посреди ответа.").arg(hostOf(url)));
    }
    // A redirect's Location is kept unresolved; send resolves it against the target.
    answer.url = isRedirect(answer.status) ? QUrl::fromEncoded(reply->rawHeader("Location")) : url;
    // Empty when the server sent no ETag.
    answer.etag = reply->rawHeader("ETag");
    return answer;
}

// Only the errors about the certificate the user pinned are ignored, and only when they are all about it.
void DavSession::checkCertificate(QNetworkReply* reply, const QList<QSslError>& errors,
                                  QByteArray& untrustedSha256) const {
    const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
    // Without a peer certificate no digest is recorded, and the handshake failure is reported
    // without a fingerprint.
    if (peer.isNull()) {
        return;
    }
    const QByteArray digest = peer.digest(QCryptographicHash::Sha256);
    const bool allAboutPeer = std::all_of(errors.begin(), errors.end(), [&](const QSslError& error) {
        return error.certificate().isNull() || error.certificate() == peer;
    });
    // Errors are ignored only when a pin is set, the peer's digest equals it, and no error names
    // another certificate; otherwise the digest is kept for the message.
    if (!pinnedSha256_.isEmpty() && digest == pinnedSha256_ && allAboutPeer) {
        reply->ignoreSslErrors(errors);
        return;
    }
    untrustedSha256 = digest;
}

// A pin that no longer matches may mean the server got a new certificate, or that someone stands
// between: the user is told which, and decides.
ServerFailure DavSession::untrustedCertificate(const QString& host, const QByteArray& sha256) const {
    // The fingerprint reads as uppercase hex pairs joined by colons, "AB:CD:…".
    const QString fingerprint = QString::fromLatin1(sha256.toHex(':').toUpper());
    const QString text =
        pinnedSha256_.isEmpty()
            ? QStringLiteral("Система не доверяет сертификату сервера %1. Отпечаток SHA-256: %2.")
            : QStringLiteral("Сертификат сервера %1 не тот, что был принят раньше. Отпечаток нового, SHA-256: %2.");
    // The digest travels with the failure so the caller can let the user accept and pin it.
    return ServerFailure(ServerProblem::TlsUntrusted, text.arg(host, fingerprint), 0, sha256);
}

void DavSession::failTransport(QNetworkReply* reply, const QUrl& url, const QByteArray& untrustedSha256) const {
    const QString host = hostOf(url);
    const QString detail = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        // Before any answer, an unknown host means the address is wrong; after one, the network is
        // at fault.
        throw ServerFailure(answered_ ? ServerProblem::Network : ServerProblem::Address,
                            QStringLiteral("Сервер %1 не найден: проверьте адрес и подключение к сети.").arg(host));
    case QNetworkReply::ConnectionRefusedError:
        if (answered_) {
            throw ServerFailure(ServerProblem::Network,
                                QStringLiteral("Сервер %1 перестал принимать соединения.").arg(host));
        }
        throw ServerFailure(ServerProblem::Address,
                            QStringLiteral("Сервер %1 не принимает соединения: проверьте адрес и порт.").arg(host));
    case QNetworkReply::SslHandshakeFailedError:
        // A recorded digest means the handshake failed over trust, so the fingerprint is shown.
        if (!untrustedSha256.isEmpty()) {
            throw untrustedCertificate(host, untrustedSha256);
        }
        throw ServerFailure(ServerProblem::Network,
                            QStringLiteral("Защищённое соединение с сервером %1 не установлено: %2").arg(host, detail));
    default:
        throw ServerFailure(ServerProblem::Network,
                            QStringLiteral("Связь с сервером %1 прервалась: %2").arg(host, detail));
    }
}

} // namespace davsync
