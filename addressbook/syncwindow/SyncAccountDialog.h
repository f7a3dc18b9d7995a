#pragma once

#include "SyncAccount.h"
#include "SyncServices.h"

#include <QDialog>
#include <QFutureWatcher>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform {
class MessageService;
class SecretStore;
} // namespace platform

namespace syncwindow {

// What a look-up on the server brought back: the address books, or why there are none.
struct LookupResult {
    QList<davsync::FoundAddressBook> books;
    std::optional<davsync::ServerProblem> problem;
    QString failure;
    QByteArray certificateSha256;
};

// "Синхронизация с сервером": the server, the user and the password; "Найти" lists the address books there,
// "Проверить" tries the chosen one, "Сохранить" keeps the account beside the book and the password in the
// secret store. The server is asked on a thread of its own: the window stays alive while it answers.
class SyncAccountDialog : public QDialog {
    Q_OBJECT
public:
    SyncAccountDialog(std::string folder, SyncServices services, platform::SecretStore& secrets,
                      platform::MessageService& messages, QWidget* parent = nullptr);
    ~SyncAccountDialog() override;

    // Fills the fields from the saved account and the secret store.
    void loadAccount();
    // Whether a look-up is under way.
    bool busy() const;

private:
    enum class Lookup { Find, Check };

    void buildControls();
    void startLookup(Lookup kind);
    void lookupFinished(Lookup kind);
    bool acceptCertificate(const LookupResult& result);
    void showBooks(const QList<davsync::FoundAddressBook>& books, const QUrl& chosen);
    void showCheckResult(const QList<davsync::FoundAddressBook>& books);
    void save();
    std::optional<QUrl> typedServer() const;
    QUrl chosenBook() const;
    void setBusy(bool busy);
    void showStatus(const QString& text, bool failure);
    void serverEdited();

    std::string folder_;
    SyncServices services_;
    platform::SecretStore& secrets_;
    platform::MessageService& messages_;
    QByteArray pinnedSha256_;
    QFutureWatcher<LookupResult> watcher_;
    bool busy_ = false;

    QLineEdit* serverField_ = nullptr;
    QLineEdit* userField_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QListWidget* bookList_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

// The certificate's SHA-256 as the user compares it: pairs of hex digits parted by colons.
QString fingerprintText(const QByteArray& sha256);

} // namespace syncwindow
