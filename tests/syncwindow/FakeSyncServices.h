#pragma once

#include "SyncServices.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <functional>
#include <optional>

// The server and the engine as a test scripts them: each look-up answers from `answer`, each sync returns
// `summary`; the calls are recorded. The services run on worker threads, hence the lock.
struct FakeSyncServicesState {
    struct Lookup {
        QUrl address;
        QString user;
        QString password;
        QByteArray pinned;
    };
    std::function<QList<davsync::FoundAddressBook>(const Lookup&)> answer;
    davsync::SyncSummary summary;
    std::function<void(const davsync::SyncHooks&)> duringSync;

    QMutex mutex;
    QList<Lookup> lookups;
    QList<davsync::SyncAccount> syncedAccounts;
    QStringList syncedPasswords;
    QList<bool> syncThreadWasMain;

    syncwindow::SyncServices services(QThread* mainThread) {
        return {[this](const QUrl& address, const QString& user, const QString& password, const QByteArray& pinned) {
                    const Lookup lookup{address, user, password, pinned};
                    {
                        QMutexLocker lock(&mutex);
                        lookups.append(lookup);
                    }
                    // answer runs outside the lock, so a script may block, for example on a
                    // semaphore, without holding the mutex. Whatever the script throws reaches the
                    // dialog's caller.
                    return answer(lookup);
                },
                [this, mainThread](const std::string&, const davsync::SyncAccount& account, const QString& password,
                                   const davsync::SyncHooks& hooks) {
                    {
                        QMutexLocker lock(&mutex);
                        syncedAccounts.append(account);
                        syncedPasswords.append(password);
                        // Compared with the thread passed to services(), which lets a test assert
                        // that the sync ran off the main thread.
                        syncThreadWasMain.append(QThread::currentThread() == mainThread);
                    }
                    if (duringSync) {
                        // The hooks are handed to the script, so a test can call them mid-sync
                        // before the summary is returned.
                        duringSync(hooks);
                    }
                    return summary;
                }};
    }
};

inline QList<davsync::FoundAddressBook> books(std::initializer_list<const char*> urls) {
    QList<davsync::FoundAddressBook> found;
    for (const char* url : urls) {
        // Each book is named with its 1-based position, taken from the list size before the
        // append: two URLs give names ending in 1 and 2.
        found.append({QUrl(QString::fromLatin1(url)), QStringLiteral("Книга ") + QString::number(found.size() + 1)});
    }
    return found;
}
