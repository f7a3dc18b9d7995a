#pragma once

#include "SecretStore.h"

#include <QHash>
#include <QString>

namespace platform {

// Passwords in memory; with `failing` set every call raises as a session without a secret service does.
class FakeSecretStore : public SecretStore {
public:
    std::optional<QString> readPassword(const QString& key) override {
        failIfAsked();
        const auto found = passwords.constFind(key);
        return found == passwords.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    void writePassword(const QString& key, const QString& password) override {
        failIfAsked();
        passwords.insert(key, password);
    }
    void removePassword(const QString& key) override {
        failIfAsked();
        passwords.remove(key);
    }

    QHash<QString, QString> passwords;
    bool failing = false;

private:
    void failIfAsked() const {
        if (failing) {
            throw SecretStoreError(QStringLiteral("Хранилище паролей недоступно"));
        }
    }
};

} // namespace platform
