/*
 * Runs the two command-line sync commands on top of SyncCommandContext. runSyncSetup gets a
 * password, asks the server for its address books, picks one, stores the password and writes the
 * account file, returning status 1 at the first step that fails. runSyncCommand reads the saved
 * account, gets the password the same way and hands both to the sync engine. Every message, the
 * success line included, goes through context.printError. The secret store is reached only through
 * context.secrets(): password() skips it when the password comes on standard input, while
 * keepPassword always tries it.
 */
#include "SyncCommandLine.h"

#include "SyncAccountDialog.h"
#include "SyncAccountFile.h"

#include "ErrorText.h"
#include "SecretStore.h"

#include <exception>

namespace syncwindow {
namespace {

// The exit statuses: 0 when the command did everything, 1 when it stopped early or left work
// undone.
constexpr int kDone = 0;
constexpr int kNotDone = 1;

// Drops a trailing slash and resolves dot segments on both sides first, so an address typed as
// .../books/a/ matches .../books/a as the server lists it.
bool sameAddress(const QUrl& left, const QUrl& right) {
    return left.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments) ==
           right.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
}

// Standard input wins when asked for: a missing or empty line ends the command, and the store is
// not touched. Otherwise the store is read under passwordKey. A missing entry and a store that
// throws both print a hint toward --password-stdin and return nothing.
std::optional<QString> password(const davsync::SyncAccount& account, bool fromStdin, SyncCommandContext& context) {
    if (fromStdin) {
        std::optional<QString> line = context.readPasswordLine();
        if (!line || line->isEmpty()) {
            context.printError(QStringLiteral("Vellumar: на стандартном входе нет пароля"));
            return std::nullopt;
        }
        return line;
    }
    try {
        std::optional<QString> stored = context.secrets().readPassword(passwordKey(account));
        if (!stored) {
            context.printError(QStringLiteral("Vellumar: пароль для %1 не найден в хранилище паролей; передайте его "
                                              "на стандартный вход с --password-stdin")
                                   .arg(passwordKey(account)));
        }
        return stored;
    } catch (const std::exception& error) {
        context.printError(QStringLiteral("Vellumar: ") + platform::errorText(error) +
                           QStringLiteral("; передайте пароль на стандартный вход с --password-stdin"));
        return std::nullopt;
    }
}

// For an untrusted certificate whose hash came back, it prints two forms: the colon-separated
// fingerprint to compare by eye, and the plain hex that --certificate-sha256 takes. The user can
// then rerun the command with that certificate pinned.
void printFailure(const davsync::ServerFailure& failure, SyncCommandContext& context) {
    context.printError(QStringLiteral("Vellumar: ") + failure.text);
    if (failure.problem == davsync::ServerProblem::TlsUntrusted && !failure.certificateSha256.isEmpty()) {
        context.printError(QStringLiteral("Отпечаток SHA-256 сертификата сервера: %1\nЕсли он совпадает с отпечатком "
                                          "вашего сервера, повторите команду с --certificate-sha256 %2")
                               .arg(fingerprintText(failure.certificateSha256),
                                    QString::fromLatin1(failure.certificateSha256.toHex())));
    }
}

// Prints one indented line per book: its URL, then its display name in brackets when it has one.
void listBooks(const QList<davsync::FoundAddressBook>& books, SyncCommandContext& context) {
    for (const davsync::FoundAddressBook& book : books) {
        context.printError(QStringLiteral("  ") + book.url.toString() +
                           (book.displayName.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(book.displayName)));
    }
}

// The address book the request names, or the only one there is; nothing, with the reason printed, otherwise.
std::optional<QUrl> chooseBook(const QList<davsync::FoundAddressBook>& books, const QUrl& wanted,
                               SyncCommandContext& context) {
    if (books.isEmpty()) {
        context.printError(QStringLiteral("Vellumar: на сервере нет ни одной адресной книги"));
        return std::nullopt;
    }
    // A single book is taken only when no book is named. A named book must still match, even when
    // it is the only one.
    if (wanted.isEmpty() && books.size() == 1) {
        return books.first().url;
    }
    for (const davsync::FoundAddressBook& book : books) {
        if (!wanted.isEmpty() && sameAddress(book.url, wanted)) {
            return book.url;
        }
    }
    // Reaching here means either several books and none named, or a named book that is absent.
    // Both cases print the list so the user can pick an address.
    context.printError(
        wanted.isEmpty()
            ? QStringLiteral("Vellumar: на сервере несколько адресных книг; укажите одну с "
                             "--address-book АДРЕС:")
            : QStringLiteral("Vellumar: адресной книги %1 на сервере нет; есть такие:").arg(wanted.toString()));
    listBooks(books, context);
    return std::nullopt;
}

// The password goes to the secret store. A job that passes it on standard input may run where there is no
// secret store at all (a server without a desktop session): its account is saved anyway, as its later
// --sync gets the password the same way.
bool keepPassword(const davsync::SyncAccount& account, const QString& secret, bool fromStdin,
                  SyncCommandContext& context) {
    try {
        context.secrets().writePassword(passwordKey(account), secret);
        return true;
    } catch (const std::exception& error) {
        // Without standard input the store is the only place the password would be kept, so the
        // account file is not written either.
        if (!fromStdin) {
            context.printError(QStringLiteral("Vellumar: учётная запись не сохранена: ") + platform::errorText(error));
            return false;
        }
        context.printError(QStringLiteral("Vellumar: пароль не сохранён в хранилище паролей (") +
                           platform::errorText(error) +
                           QStringLiteral("); передавайте его на стандартный вход с --password-stdin"));
        // Returning true lets runSyncSetup still write the account file; the message above has
        // already told how to pass the password later.
        return true;
    }
}

} // namespace

// The server is asked before anything is stored, so a wrong password or address saves nothing. The
// password is stored before the account file is written.
int runSyncSetup(const std::string& folder, const SyncSetupRequest& request, SyncCommandContext& context) {
    // The address book stays empty until chooseBook fills it.
    davsync::SyncAccount account{request.server, request.user, {}, request.pinnedSha256};
    const std::optional<QString> secret = password(account, request.passwordFromStdin, context);
    if (!secret) {
        return kNotDone;
    }
    QList<davsync::FoundAddressBook> books;
    try {
        books = context.services.findAddressBooks(account.server, account.user, *secret, account.pinnedSha256);
    } catch (const davsync::ServerFailure& failure) {
        printFailure(failure, context);
        return kNotDone;
    }
    const std::optional<QUrl> chosen = chooseBook(books, request.addressBook, context);
    if (!chosen) {
        return kNotDone;
    }
    account.addressBook = *chosen;
    if (!keepPassword(account, *secret, request.passwordFromStdin, context)) {
        return kNotDone;
    }
    try {
        writeSyncAccount(folder, account);
    } catch (const std::exception& error) {
        context.printError(QStringLiteral("Vellumar: учётная запись не сохранена: ") + platform::errorText(error));
        return kNotDone;
    }
    // The success line goes to standard error too, like every other message in this file.
    context.printError(QStringLiteral("Учётная запись сохранена, адресная книга: %1").arg(chosen->toString()));
    return kDone;
}

// readSyncAccount gives an unset account when there is no file or it names no address book; either
// way the command stops before a password is asked for.
int runSyncCommand(const std::string& folder, bool passwordFromStdin, SyncCommandContext& context) {
    const davsync::SyncAccount account = readSyncAccount(folder);
    if (!account.isSet()) {
        context.printError(
            QStringLiteral("Vellumar: синхронизация не настроена; сначала --sync-setup АДРЕС ПОЛЬЗОВАТЕЛЬ"));
        return kNotDone;
    }
    const std::optional<QString> secret = password(account, passwordFromStdin, context);
    if (!secret) {
        return kNotDone;
    }
    // Passes default-constructed hooks: the command line shows no progress and has no way to ask
    // for a stop.
    const davsync::SyncSummary summary = context.services.syncBook(folder, account, *secret, {});
    // The failure is printed first, and the summary is printed either way, so partial work is
    // still reported.
    if (!summary.failure.isEmpty()) {
        context.printError(QStringLiteral("Vellumar: синхронизация не выполнена до конца: ") + summary.failure);
    }
    context.printError(summary.text());
    // Status 0 needs both an empty failure and everythingDone(). A sync that ran through but
    // skipped something still returns 1.
    return summary.failure.isEmpty() && summary.everythingDone() ? kDone : kNotDone;
}

} // namespace syncwindow
