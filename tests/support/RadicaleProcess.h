#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// A Radicale server on 127.0.0.1 for one test, started through tests/sync/radicale_fixture.py (which
// also serves the Python checks): a temporary storage folder, one user with a plain htpasswd entry, the
// named address books made by extended MKCOL, and with `tls` a self-signed certificate made by openssl.
// The server stops with this object, or earlier with stop(); a test killed outright closes the
// fixture's standard input, which stops it too.
class RadicaleProcess {
public:
    explicit RadicaleProcess(const QStringList& books = {QStringLiteral("contacts")}, bool tls = false);
    ~RadicaleProcess();
    RadicaleProcess(const RadicaleProcess&) = delete;
    RadicaleProcess& operator=(const RadicaleProcess&) = delete;

    bool started() const { return !url_.isEmpty(); }
    QString failure() const { return failure_; } // why it did not start

    QUrl url() const { return url_; }
    QUrl bookUrl(const QString& name) const { return books_.value(name); }
    QString user() const { return user_; }
    QString password() const { return password_; }
    QByteArray certificateSha256() const { return sha256_; } // raw 32 bytes, TLS only
    QString caFile() const { return caFile_; }

    void stop();
    // The server goes down as a crashed or rebooted one does, and comes back on the same address and
    // storage; each returns once done, false when the fixture did not say so.
    bool stopServer();
    bool startServer();

private:
    bool command(const QByteArray& line);

    QProcess process_;
    QUrl url_;
    QMap<QString, QUrl> books_;
    QString user_;
    QString password_;
    QByteArray sha256_;
    QString caFile_;
    QString failure_;
};
