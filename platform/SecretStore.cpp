/*
 * Keeps passwords in the desktop keyring through QtKeychain, all under one service name. Each
 * method builds a job on the stack and runs it to the end with runJob's local event loop. It then
 * turns the job's error code into a result: a missing entry gives an empty optional on read and is
 * ignored on remove, and other failures throw SecretStoreError with a Russian text from
 * failureText.
 */
#include "SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace platform {
namespace {

const QString kService = QStringLiteral("Vellumar");

QString failureText(const QKeychain::Job& job) {
    // Access denied by the user and access denied by the store share one text. The job's own error
    // string is appended in every case.
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        return QStringLiteral(
                   "Хранилище паролей недоступно: в сеансе не запущена служба Secret Service или KWallet (%1)")
            .arg(job.errorString());
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return QStringLiteral("Хранилище паролей отказало в доступе: %1").arg(job.errorString());
    default:
        return QStringLiteral("Ошибка хранилища паролей: %1").arg(job.errorString());
    }
}

// The job answers through the event loop; a local loop makes the call blocking for our callers. The job is
// ours to delete: with auto-delete it would be gone before its error could be read.
void runJob(QKeychain::Job& job, const QString& key) {
    job.setAutoDelete(false);
    // No fallback to unencrypted storage, so a missing keyring ends in an error instead of a
    // stored password.
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

class KeychainSecretStore : public SecretStore {
public:
    std::optional<QString> readPassword(const QString& key) override {
        QKeychain::ReadPasswordJob job(kService);
        runJob(job, key);
        // Checked before the general error test, so an absent entry is not reported as a failure.
        if (job.error() == QKeychain::EntryNotFound) {
            return std::nullopt;
        }
        if (job.error() != QKeychain::NoError) {
            throw SecretStoreError(failureText(job));
        }
        return job.textData();
    }

    void writePassword(const QString& key, const QString& password) override {
        QKeychain::WritePasswordJob job(kService);
        job.setTextData(password);
        runJob(job, key);
        if (job.error() != QKeychain::NoError) {
            throw SecretStoreError(failureText(job));
        }
    }

    void removePassword(const QString& key) override {
        QKeychain::DeletePasswordJob job(kService);
        runJob(job, key);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
            throw SecretStoreError(failureText(job));
        }
    }
};

} // namespace

std::unique_ptr<SecretStore> createSecretStore() {
    return std::make_unique<KeychainSecretStore>();
}

} // namespace platform
