/*
 * Drives a Python fixture that runs a Radicale server. The constructor starts it with one --book
 * per name and an optional --tls flag, then parses its first stdout line as a JSON object holding
 * the URL, credentials, certificate hash, CA file and per-book URLs. stopServer and startServer
 * later send one-word commands on stdin and expect a reply naming the command under "done".
 * Closing stdin asks the fixture to shut down, and a startup failure leaves its reason in
 * failure_.
 */
#include "RadicaleProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kStartMs = 60000;

} // namespace

RadicaleProcess::RadicaleProcess(const QStringList& books, bool tls) {
    QStringList arguments{QStringLiteral(RADICALE_FIXTURE)};
    for (const QString& book : books) {
        arguments << QStringLiteral("--book") << book;
    }
    if (tls) {
        arguments << QStringLiteral("--tls");
    }
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(kStartMs)) {
        failure_ = process_.errorString();
        return;
    }
    // Loops until a whole line has arrived or the process exits; each wait may take up to the full
    // minute.
    while (!process_.canReadLine() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(kStartMs);
    }
    const QJsonObject answer = QJsonDocument::fromJson(process_.readLine()).object();
    // An empty object covers a missing line, invalid JSON or a non-object; the fixture's stderr
    // then becomes the failure text.
    if (answer.isEmpty()) {
        failure_ = QString::fromLocal8Bit(process_.readAllStandardError());
        stop();
        return;
    }
    url_ = QUrl(answer.value(QLatin1String("url")).toString());
    user_ = answer.value(QLatin1String("user")).toString();
    password_ = answer.value(QLatin1String("password")).toString();
    // The hash arrives as hex text and is kept as raw bytes.
    sha256_ = QByteArray::fromHex(answer.value(QLatin1String("sha256")).toString().toLatin1());
    caFile_ = answer.value(QLatin1String("ca_file")).toString();
    const QJsonObject bookUrls = answer.value(QLatin1String("books")).toObject();
    for (auto book = bookUrls.begin(); book != bookUrls.end(); ++book) {
        books_.insert(book.key(), QUrl(book.value().toString()));
    }
}

RadicaleProcess::~RadicaleProcess() {
    stop();
}

void RadicaleProcess::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel(); // the fixture stops Radicale and removes its folder
        // A fixture that has not exited within the minute is killed and then reaped.
        if (!process_.waitForFinished(kStartMs)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

bool RadicaleProcess::stopServer() {
    return command("stop");
}

bool RadicaleProcess::startServer() {
    return command("start");
}

bool RadicaleProcess::command(const QByteArray& line) {
    if (process_.state() != QProcess::Running) {
        return false;
    }
    process_.write(line + '\n');
    const QDeadlineTimer deadline(kStartMs);
    // Unlike the startup loop, every wait here draws on one shared one-minute deadline.
    while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired()) {
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QJsonObject answer = QJsonDocument::fromJson(process_.readLine()).object();
    // Success needs "done" equal to the command text, e.g. {"done": "stop"} for stop; a timeout
    // leaves no line and gives false.
    return answer.value(QLatin1String("done")).toString() == QString::fromLatin1(line);
}
