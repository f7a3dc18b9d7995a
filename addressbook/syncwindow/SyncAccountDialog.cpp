/*
 * Dialog where the user sets the server, user name, password and address book that a folder syncs
 * with. Find and Check run the look-up on a worker thread through QtConcurrent. The single
 * watcher_ brings the result back to the GUI thread, and its "lookup" property records which
 * button started it, so lookupFinished knows whether to list books or report a check. An untrusted
 * certificate that the user accepts is pinned, and the same look-up is repeated with it. save
 * stores the password before the account file and closes the dialog only when both writes succeed.
 */
#include "SyncAccountDialog.h"

#include "SyncAccountFile.h"

#include "ErrorText.h"
#include "MessageService.h"
#include "SecretStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace syncwindow {
namespace {

// Item data role that holds each listed book's URL, because the visible text may be a display name
// instead.
constexpr int kUrlRole = Qt::UserRole;

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit* makeField(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Runs on the worker thread, so it touches no widget, and every exception becomes part of the
// result. A server failure keeps its problem kind and certificate fingerprint. Any other exception
// is reported as a server problem with the platform's error text. A result whose problem stays
// unset is a success.
LookupResult lookUp(const SyncServices& services, const QUrl& address, const QString& user, const QString& password,
                    const QByteArray& pinned) {
    LookupResult result;
    try {
        result.books = services.findAddressBooks(address, user, password, pinned);
    } catch (const davsync::ServerFailure& failure) {
        result.problem = failure.problem;
        result.failure = failure.text;
        result.certificateSha256 = failure.certificateSha256;
    } catch (const std::exception& error) {
        result.problem = davsync::ServerProblem::Server;
        result.failure = platform::errorText(error);
    }
    return result;
}

} // namespace

// Upper-case hex with a colon between bytes: the bytes 0xab and 0x01 give AB:01.
QString fingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

SyncAccountDialog::SyncAccountDialog(std::string folder, SyncServices services, platform::SecretStore& secrets,
                                     platform::MessageService& messages, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), services_(std::move(services)), secrets_(secrets),
      messages_(messages) {
    setObjectName(QStringLiteral("syncAccountDialog"));
    setWindowTitle(QStringLiteral("Синхронизация с сервером"));
    buildControls();
    // The property set in startLookup tells which kind finished; any value other than Find is
    // handled as Check.
    connect(&watcher_, &QFutureWatcher<LookupResult>::finished, this, [this] {
        lookupFinished(watcher_.property("lookup").toInt() == int(Lookup::Find) ? Lookup::Find : Lookup::Check);
    });
}

// A look-up still under way when the dialog goes would answer into nothing: it is waited for.
SyncAccountDialog::~SyncAccountDialog() {
    // Disconnected first, so no finished signal can reach lookupFinished while the dialog is being
    // destroyed.
    watcher_.disconnect(this);
    watcher_.waitForFinished();
}

void SyncAccountDialog::buildControls() {
    serverField_ = makeField("serverField", this);
    serverField_->setPlaceholderText(QStringLiteral("https://cloud.example.ru"));
    userField_ = makeField("userField", this);
    passwordField_ = makeField("passwordField", this);
    passwordField_->setEchoMode(QLineEdit::Password);
    findButton_ = makeButton(QStringLiteral("Найти"), "findButton", this);
    checkButton_ = makeButton(QStringLiteral("Проверить"), "checkButton", this);
    bookList_ = new QListWidget(this);
    bookList_->setObjectName(QStringLiteral("bookList"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setWordWrap(true);
    statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Адрес сервера:"), serverField_);
    form->addRow(QStringLiteral("Пользователь:"), userField_);
    form->addRow(QStringLiteral("Пароль:"), passwordField_);
    auto* lookups = new QHBoxLayout;
    lookups->addWidget(findButton_);
    lookups->addWidget(checkButton_);
    lookups->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    saveButton_ = makeButton(QStringLiteral("Сохранить"), "saveButton", this);
    buttons->addButton(saveButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(makeButton(QStringLiteral("Отмена"), "cancelButton", this), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(lookups);
    layout->addWidget(new QLabel(QStringLiteral("Адресная книга:"), this));
    layout->addWidget(bookList_);
    layout->addWidget(statusLabel_);
    layout->addWidget(buttons);
    resize(480, 400);

    connect(findButton_, &QPushButton::clicked, this, [this] { startLookup(Lookup::Find); });
    connect(checkButton_, &QPushButton::clicked, this, [this] { startLookup(Lookup::Check); });
    connect(buttons, &QDialogButtonBox::accepted, this, &SyncAccountDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires only on the user's typing, not on setText, so filling the fields in
    // loadAccount neither clears the list nor drops the pinned fingerprint. A new user name clears
    // only the list, because its books were found with the old name.
    connect(serverField_, &QLineEdit::textEdited, this, &SyncAccountDialog::serverEdited);
    connect(userField_, &QLineEdit::textEdited, this, [this] { bookList_->clear(); });
}

// Fills the fields from the folder's saved account. The saved book is shown as a one-item list
// with no display name, so showBooks selects it and writes no status. The password is read from
// the secret store only for a complete account. A failing read leaves the field empty and shows
// the error in red.
void SyncAccountDialog::loadAccount() {
    const davsync::SyncAccount account = readSyncAccount(folder_);
    serverField_->setText(account.server.toString());
    userField_->setText(account.user);
    pinnedSha256_ = account.pinnedSha256;
    passwordField_->clear();
    bookList_->clear();
    showStatus({}, false);
    if (account.isSet()) {
        showBooks({{account.addressBook, {}}}, account.addressBook);
        try {
            passwordField_->setText(secrets_.readPassword(passwordKey(account)).value_or(QString()));
        } catch (const std::exception& error) {
            showStatus(platform::errorText(error), true);
        }
    }
}

bool SyncAccountDialog::busy() const {
    return busy_;
}

// A bare host name is taken as HTTPS: a password never goes out in the clear unless the user wrote http://.
std::optional<QUrl> SyncAccountDialog::typedServer() const {
    QString text = serverField_->text().trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(QStringLiteral("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

QUrl SyncAccountDialog::chosenBook() const {
    const QListWidgetItem* item = bookList_->currentItem();
    // The current item counts only while it is selected. With nothing chosen this returns an
    // invalid QUrl, which callers test with isValid.
    return item != nullptr && item->isSelected() ? item->data(kUrlRole).toUrl() : QUrl();
}

// Checks the input before anything runs, then marks the dialog busy and starts the look-up. The
// user name is trimmed, but the password is passed exactly as typed.
void SyncAccountDialog::startLookup(Lookup kind) {
    const std::optional<QUrl> server = typedServer();
    if (!server) {
        showStatus(QStringLiteral("Введите адрес сервера, например https://cloud.example.ru"), true);
        return;
    }
    if (userField_->text().trimmed().isEmpty()) {
        showStatus(QStringLiteral("Введите имя пользователя"), true);
        return;
    }
    // "Проверить" asks for the chosen address book itself; without one it tries the server.
    const QUrl address = kind == Lookup::Check && chosenBook().isValid() ? chosenBook() : *server;
    setBusy(true);
    showStatus(kind == Lookup::Find ? QStringLiteral("Поиск адресных книг…") : QStringLiteral("Проверка соединения…"),
               false);
    // Set before setFuture, so the finished handler reads the kind of this look-up and not of an
    // earlier one.
    watcher_.setProperty("lookup", int(kind));
    watcher_.setFuture(QtConcurrent::run(lookUp, services_, address, userField_->text().trimmed(),
                                         passwordField_->text(), pinnedSha256_));
}

void SyncAccountDialog::lookupFinished(Lookup kind) {
    const LookupResult result = watcher_.result();
    // Busy is cleared before the certificate question, so the repeated startLookup can set it
    // again. The repeat carries the new pin. If it fails again with the same fingerprint,
    // acceptCertificate returns false and the failure is shown, so the look-up never loops.
    setBusy(false);
    if (result.problem == davsync::ServerProblem::TlsUntrusted && acceptCertificate(result)) {
        startLookup(kind);
        return;
    }
    if (result.problem) {
        showStatus(result.failure, true);
        return;
    }
    if (kind == Lookup::Find) {
        showBooks(result.books, chosenBook());
    } else {
        showCheckResult(result.books);
    }
}

// Only a yes pins the certificate; it is kept with the account when the user saves.
bool SyncAccountDialog::acceptCertificate(const LookupResult& result) {
    // An equal fingerprint means the look-up already carried this pin and still failed, so asking
    // again would only repeat the question. An empty fingerprint leaves nothing to pin.
    if (result.certificateSha256.isEmpty() || result.certificateSha256 == pinnedSha256_) {
        return false;
    }
    const QString question =
        QStringLiteral("Сертификат сервера не подтверждён известным центром сертификации. Это бывает у "
                       "собственного сервера, но так же выглядит и подмена сервера.\n\nОтпечаток SHA-256:\n%1\n\n"
                       "Доверять этому сертификату, если отпечаток совпадает с отпечатком вашего сервера?")
            .arg(fingerprintText(result.certificateSha256));
    // No is the default answer, so closing or dismissing the question never pins.
    if (messages_.question(question, windowTitle(), platform::QuestionButtons::YesNo, platform::Answer::No) !=
        platform::Answer::Yes) {
        return false;
    }
    pinnedSha256_ = result.certificateSha256;
    return true;
}

// Lists each book as "name — URL", or as the URL alone when it has no name. The item equal to
// chosen becomes current, and a lone book is made current as well. No status is written when
// exactly one book is found and a book was already chosen, as on load. Several books ask the user
// to pick one, and an empty list is shown as a failure.
void SyncAccountDialog::showBooks(const QList<davsync::FoundAddressBook>& books, const QUrl& chosen) {
    bookList_->clear();
    for (const davsync::FoundAddressBook& book : books) {
        const QString url = book.url.toString();
        auto* item = new QListWidgetItem(book.displayName.isEmpty() ? url : book.displayName + " — " + url, bookList_);
        item->setData(kUrlRole, book.url);
        if (book.url == chosen || books.size() == 1) {
            bookList_->setCurrentItem(item);
        }
    }
    if (books.isEmpty()) {
        showStatus(QStringLiteral("На сервере нет ни одной адресной книги"), true);
    } else if (!chosen.isValid() || books.size() > 1) {
        showStatus(books.size() == 1 ? QStringLiteral("Найдена адресная книга")
                                     : QStringLiteral("Найдено адресных книг: %1. Выберите одну.").arg(books.size()),
                   false);
    }
}

void SyncAccountDialog::showCheckResult(const QList<davsync::FoundAddressBook>& books) {
    if (books.isEmpty()) {
        showStatus(QStringLiteral("На сервере нет ни одной адресной книги"), true);
    } else if (!chosenBook().isValid()) {
        showStatus(QStringLiteral("Соединение установлено. Нажмите «Найти» и выберите адресную книгу."), false);
    } else {
        showStatus(QStringLiteral("Соединение установлено, адресная книга доступна"), false);
    }
}

void SyncAccountDialog::save() {
    const std::optional<QUrl> server = typedServer();
    // An unusable server text becomes an empty URL here, and the check below rejects it. The
    // fingerprint is saved too, and it stays empty when no certificate was accepted.
    davsync::SyncAccount account{server.value_or(QUrl()), userField_->text().trimmed(), chosenBook(), pinnedSha256_};
    if (!server || !account.isSet()) {
        showStatus(QStringLiteral("Укажите сервер и пользователя, нажмите «Найти» и выберите адресную книгу"), true);
        return;
    }
    if (passwordField_->text().isEmpty()) {
        showStatus(QStringLiteral("Введите пароль"), true);
        return;
    }
    // The password first: an account saved without it would make every sync fail.
    try {
        secrets_.writePassword(passwordKey(account), passwordField_->text());
        writeSyncAccount(folder_, account);
    } catch (const std::exception& error) {
        // On failure the dialog stays open with everything the user typed, so saving can be tried
        // again.
        messages_.error(QStringLiteral("Учётная запись не сохранена: ") + platform::errorText(error));
        return;
    }
    accept();
}

void SyncAccountDialog::setBusy(bool busy) {
    busy_ = busy;
    // The book list and Cancel stay enabled during a look-up, so the user can still leave the
    // dialog.
    for (QWidget* control : {static_cast<QWidget*>(findButton_), static_cast<QWidget*>(checkButton_),
                             static_cast<QWidget*>(saveButton_), static_cast<QWidget*>(serverField_),
                             static_cast<QWidget*>(userField_), static_cast<QWidget*>(passwordField_)}) {
        control->setEnabled(!busy);
    }
}

void SyncAccountDialog::showStatus(const QString& text, bool failure) {
    statusLabel_->setText(text);
    // The property records failure or not on the label itself. Red marks a failure, and an empty
    // style sheet restores the default colour.
    statusLabel_->setProperty("failure", failure);
    statusLabel_->setStyleSheet(failure ? QStringLiteral("color: #b00000;") : QString());
}

// Another server: the address books found and the certificate accepted were another server's.
void SyncAccountDialog::serverEdited() {
    bookList_->clear();
    pinnedSha256_.clear();
}

} // namespace syncwindow
