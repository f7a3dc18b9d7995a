#include "SyncAccountFile.h"

#include "ContactStore.h"
#include "SyncLedger.h"

#include "KeyFile.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace syncwindow {
namespace {

const QString kGroup = QStringLiteral("Sync");
const QString kServer = QStringLiteral("Server");
const QString kUser = QStringLiteral("User");
const QString kAddressBook = QStringLiteral("AddressBook");
const QString kCertificate = QStringLiteral("CertificateSha256");

// The key file's escapes, which platform::unescapeString reads back; a leading space would be trimmed away.
QString escaped(const QString& value) {
    QString text;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            text += QStringLiteral("\\\\");
            break;
        case '\n':
            text += QStringLiteral("\\n");
            break;
        case '\t':
            text += QStringLiteral("\\t");
            break;
        case '\r':
            text += QStringLiteral("\\r");
            break;
        case ' ':
            text += text.isEmpty() ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default:
            text += c;
        }
    }
    if (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
        text += QStringLiteral("\\s");
    }
    return text;
}

QString fileText(const davsync::SyncAccount& account) {
    QString text = QStringLiteral("[%1]\n").arg(kGroup);
    auto line = [&text](const QString& key, const QString& value) { text += key + '=' + escaped(value) + '\n'; };
    line(kServer, account.server.toString());
    line(kUser, account.user);
    line(kAddressBook, account.addressBook.toString());
    line(kCertificate, QString::fromLatin1(account.pinnedSha256.toHex()));
    return text;
}

} // namespace

QString accountFilePath(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).filePath(QStringLiteral("SyncAccount.ini"));
}

davsync::SyncAccount readSyncAccount(const std::string& folder) {
    const platform::KeyGroup keys = platform::readKeyFile(accountFilePath(folder)).value(kGroup);
    auto value = [&keys](const QString& key) { return platform::unescapeString(keys.value(key)); };
    davsync::SyncAccount account;
    account.server = QUrl(value(kServer));
    account.user = value(kUser);
    account.addressBook = QUrl(value(kAddressBook));
    account.pinnedSha256 = QByteArray::fromHex(value(kCertificate).toLatin1());
    return account;
}

void writeSyncAccount(const std::string& folder, const davsync::SyncAccount& account) {
    QSaveFile file(accountFilePath(folder));
    // The temporary file gets these before anything is written, and the rename keeps them.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(fileText(account).toUtf8()) >= 0 && file.commit();
    if (!written) {
        throw std::runtime_error(
            QStringLiteral("Файл %1 не записан: %2").arg(accountFilePath(folder), file.errorString()).toStdString());
    }
    // From now on the store marks what changes in the book, so nothing done before the first sync is missed;
    // another address book starts a fresh record, since the old one's cards are not this one's.
    if (store::bookExists(folder)) {
        store::bindLedger(folder, account.addressBook.toString(QUrl::FullyEncoded));
    }
}

QString passwordKey(const davsync::SyncAccount& account) {
    return account.user + QLatin1Char('@') + account.server.toString();
}

} // namespace syncwindow
