#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {

// The secret store could not be reached or refused the request; the text is Russian and names the cause.
class SecretStoreError : public std::runtime_error {
public:
    explicit SecretStoreError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Passwords kept by the desktop (Secret Service or KWallet), one per account key. Every call blocks until
// the store answered; a password never touches a file of ours.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Nothing when no password is kept for the key. Raises SecretStoreError when the store cannot answer.
    virtual std::optional<QString> readPassword(const QString& key) = 0;
    // Raises SecretStoreError when the password was not kept.
    virtual void writePassword(const QString& key, const QString& password) = 0;
    // Removing a key that holds nothing is no error.
    virtual void removePassword(const QString& key) = 0;
};

// The desktop's store through QtKeychain, under the service name "Vellumar". Call it on the thread of the
// application's event loop: the store's answers come through that loop.
std::unique_ptr<SecretStore> createSecretStore();

} // namespace platform
