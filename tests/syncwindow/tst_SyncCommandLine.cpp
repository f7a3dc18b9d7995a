/*
 * Runs the two command-line entry points, runSyncSetup and runSyncCommand, against a faked server
 * lookup, sync engine and secret store, with standard input and standard error replaced by fields
 * of CommandBench. Each data row fixes the inputs: where the password comes from, what the store
 * already holds, whether the store fails, and the sync's failure or skipped card. It also fixes
 * the expected exit status and a text that must appear on standard error. Each test then checks
 * what ended up saved: the account file in the temporary folder, the password in the fake store,
 * or the passwords the fake engine was handed.
 */
#include "FakeSecretStore.h"
#include "FakeSyncServices.h"
#include "SyncAccountFile.h"
#include "SyncCommandLine.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The only book the fake lookup returns, so it is the book setup must save with the account.
const QUrl kBook("https://dav.example.org/anna/contacts/");

// The two commands with the server, the engine and the secret store faked, the standard input given
// and the standard error kept.
struct CommandBench {
    CommandBench() {
        // Every lookup gets the same one-book answer, whatever server or user it asks about.
        state.answer = [](const FakeSyncServicesState::Lookup&) {
            return books({"https://dav.example.org/anna/contacts/"});
        };
        // The callbacks capture `this`, so a bench must stay where it was built; the tests only
        // ever use it as a local. The store getter returns a reference to `secrets`, and the stdin
        // reader returns stdinLine as it is at call time, so changes made after construction still
        // reach the command.
        context = {state.services(QThread::currentThread()), [this]() -> platform::SecretStore& { return secrets; },
                   [this] { return stdinLine; }, [this](const QString& line) { stderrLines.append(line); }};
    }

    std::string folder() const { return dir.path().toStdString(); }
    // Joins every line written to standard error, so a test can look for a message anywhere in the
    // output.
    QString errors() const { return stderrLines.join('\n'); }

    QTemporaryDir dir;
    FakeSyncServicesState state;
    platform::FakeSecretStore secrets;
    // An empty optional would mean standard input gave no line at all. The tests always set a
    // value, which may be an empty string.
    std::optional<QString> stdinLine;
    QStringList stderrLines;
    // Filled in the constructor body, once every member its callbacks refer to exists.
    syncwindow::SyncCommandContext context;
};

// Same server, user and book as the fake's answer. The password key computed from it matches the
// one setup derives from the request's server and user.
davsync::SyncAccount account() {
    return {QUrl("https://dav.example.org"), "anna", kBook, {}};
}

} // namespace

class TestSyncCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Where the password comes from and whether the secret store is there: what is saved and the exit status.
    void setup_data() {
        QTest::addColumn<bool>("fromStdin");
        QTest::addColumn<QString>("stdinLine");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("storeFailing");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accountSaved");
        QTest::addColumn<QString>("passwordStored"); // empty: none
        QTest::addColumn<QString>("message");
        QTest::newRow("stdin, store there") << true << "секрет"
                                            << "" << false << 0 << true << "секрет"
                                            << "Учётная запись сохранена";
        // A failing store does not stop a setup whose password comes from stdin: the account is
        // saved and the status stays 0, but no password is kept and a warning says so.
        QTest::newRow("stdin, no store: saved without the password") << true << "секрет"
                                                                     << "" << true << 0 << true << ""
                                                                     << "пароль не сохранён в хранилище паролей";
        // An empty stdin line counts as no password: status 1 and no account file.
        QTest::newRow("stdin empty") << true << ""
                                     << "" << false << 1 << false << ""
                                     << "нет пароля";
        // With fromStdin false, setup takes the password already stored under the account's key
        // and leaves it there.
        QTest::newRow("from the store") << false << ""
                                        << "старый" << false << 0 << true << "старый"
                                        << "Учётная запись сохранена";
        QTest::newRow("from the store, none there") << false << ""
                                                    << "" << false << 1 << false << ""
                                                    << "не найден в хранилище паролей";
        // When the password must come from the store and the store fails, setup gives up with
        // status 1 and saves nothing.
        QTest::newRow("from the store, no store") << false << ""
                                                  << "" << true << 1 << false << ""
                                                  << "Хранилище паролей недоступно";
    }

    void setup() {
        QFETCH(bool, fromStdin);
        QFETCH(QString, stdinLine);
        QFETCH(QString, storedPassword);
        QFETCH(bool, storeFailing);
        QFETCH(int, status);
        QFETCH(bool, accountSaved);
        QFETCH(QString, passwordStored);
        QFETCH(QString, message);
        CommandBench bench;
        bench.stdinLine = stdinLine;
        const QString key = syncwindow::passwordKey(account());
        // An empty storedPassword column means no entry at all, not an entry holding an empty
        // password.
        if (!storedPassword.isEmpty()) {
            bench.secrets.passwords.insert(key, storedPassword);
        }
        bench.secrets.failing = storeFailing;
        // Only server, user and the stdin flag are given. The saved book is checked below against
        // kBook, the fake lookup's answer.
        const syncwindow::SyncSetupRequest request{account().server, account().user, {}, {}, fromStdin};
        QCOMPARE(syncwindow::runSyncSetup(bench.folder(), request, bench.context), status);
        // On failure QVERIFY2 prints the whole standard error, so a wrong message shows what was
        // written instead.
        QVERIFY2(bench.errors().contains(message), qPrintable(bench.errors()));
        const davsync::SyncAccount saved = syncwindow::readSyncAccount(bench.folder());
        QCOMPARE(saved.isSet(), accountSaved);
        if (accountSaved) {
            QCOMPARE(saved.addressBook, kBook);
        }
        // value() gives an empty QString for a missing key, so an empty passwordStored column
        // checks that nothing was stored.
        QCOMPARE(bench.secrets.passwords.value(key), passwordStored);
    }

    // The sync's exit status: 0 only when it ran to its end with nothing left out.
    void sync_data() {
        QTest::addColumn<bool>("accountSet");
        QTest::addColumn<bool>("fromStdin");
        QTest::addColumn<bool>("storeFailing");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("message");
        // No failure and nothing skipped: status 0, and the report shows 0 added.
        QTest::newRow("done") << true << true << false << "" << false << 0 << true << "В книжке: добавлено 0";
        QTest::newRow("no account") << false << true << false << "" << false << 1 << false << "--sync-setup";
        // The store fails and stdin may not be used, so there is no password. The engine is never
        // called, and the message points at --password-stdin.
        QTest::newRow("no store, no stdin") << true << false << true << "" << false << 1 << false << "--password-stdin";
        // The engine ran (synced is true) but reported a failure: that alone gives status 1, and
        // the message quotes the failure.
        QTest::newRow("failed") << true << true << false << "Сервер не отвечает." << false << 1 << true
                                << "не выполнена до конца: Сервер не отвечает.";
        // A skipped card also gives status 1 although the run reached its end. The message must
        // name the card, checked here by one character of its name.
        QTest::newRow("a card skipped") << true << true << false << "" << true << 1 << true << "王";
    }

    void sync() {
        QFETCH(bool, accountSet);
        QFETCH(bool, fromStdin);
        QFETCH(bool, storeFailing);
        QFETCH(QString, failure);
        QFETCH(bool, skipped);
        QFETCH(int, status);
        QFETCH(bool, synced);
        QFETCH(QString, message);
        CommandBench bench;
        if (accountSet) {
            syncwindow::writeSyncAccount(bench.folder(), account());
        }
        // Stdin always holds a password, so whether it is used depends only on fromStdin and the
        // store.
        bench.stdinLine = QStringLiteral("секрет");
        bench.secrets.failing = storeFailing;
        bench.state.summary.failure = failure;
        if (skipped) {
            bench.state.summary.skipped.append({QStringLiteral("王小明"), QStringLiteral("ФИО")});
        }
        QCOMPARE(syncwindow::runSyncCommand(bench.folder(), fromStdin, bench.context), status);
        QVERIFY2(bench.errors().contains(message), qPrintable(bench.errors()));
        // The fake records each password it was handed: exactly the stdin one when the engine ran,
        // none otherwise.
        QCOMPARE(bench.state.syncedPasswords, synced ? QStringList{"секрет"} : QStringList());
    }
};

QTEST_MAIN(TestSyncCommandLine)
#include "tst_SyncCommandLine.moc"
