#include "SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");

// A bus of our own that activates nothing: the desktop's session files would otherwise start a keyring daemon
// with the user's real home the moment the store is first asked.
QString busConfig(const QString& folder) {
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(folder);
}

bool holdsBytes(const QString& folder, const QByteArray& bytes) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The QtKeychain store against a real Secret Service: gnome-keyring on a private session bus, its keyring in a
// temporary home, unlocked by the test. Before the keyring runs, the same bus stands for a session without one.
class TestSecretStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        for (const char* folder : {"data", "runtime", "config", "bus"}) {
            QVERIFY(QDir(home_.path()).mkpath(QString::fromLatin1(folder)));
        }
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set before the first D-Bus connection: both Qt and libsecret read them once.
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home_.filePath(QStringLiteral("runtime")).toLocal8Bit());
        QFile config(home_.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busConfig(home_.filePath(QStringLiteral("bus"))).toUtf8());
        config.close();
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        QVERIFY2(bus_.waitForStarted(), "dbus-daemon does not start");
        QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 20000);
        const QByteArray address = bus_.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&keyring_, &bus_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(10000);
            }
        }
    }

    // Runs first, while the bus has no Secret Service: every call raises, none hangs or pretends to succeed.
    void withoutServiceEveryCallFails() {
        const std::unique_ptr<platform::SecretStore> store = platform::createSecretStore();
        QVERIFY_THROWS_EXCEPTION(platform::SecretStoreError, store->writePassword(kKey, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(platform::SecretStoreError, store->readPassword(kKey));
    }

    void startKeyring() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        keyring_.setProcessEnvironment(environment);
        keyring_.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY2(keyring_.waitForStarted(), "gnome-keyring-daemon does not start");
        keyring_.write("keyring password of the test\n");
        keyring_.closeWriteChannel();
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(kSecretsName).value(), 30000);
    }

    void writeReadReplaceRemove() {
        const std::unique_ptr<platform::SecretStore> store = platform::createSecretStore();
        QCOMPARE(store->readPassword(kKey), std::nullopt);
        store->writePassword(kKey, kPassword);
        QCOMPARE(store->readPassword(kKey), std::optional<QString>(kPassword));
        // Another account keeps its own password.
        store->writePassword(kOtherKey, QStringLiteral("другой"));
        QCOMPARE(store->readPassword(kKey), std::optional<QString>(kPassword));
        store->writePassword(kKey, QStringLiteral("новый пароль"));
        QCOMPARE(store->readPassword(kKey), std::optional<QString>(QStringLiteral("новый пароль")));
        store->removePassword(kKey);
        QCOMPARE(store->readPassword(kKey), std::nullopt);
        store->removePassword(kKey);
        QCOMPARE(store->readPassword(kOtherKey), std::optional<QString>(QStringLiteral("другой")));
    }

    // Another client of the same service (secret-tool) sees the password, and no file of the home, where the
    // keyring keeps its data, holds it readable.
    void passwordLivesInTheServiceOnly() {
        const std::unique_ptr<platform::SecretStore> store = platform::createSecretStore();
        store->writePassword(kKey, kPassword);
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("user"), kKey});
        QVERIFY(tool.waitForFinished(30000));
        const QString found = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QVERIFY2(found.contains(QStringLiteral("secret = ") + kPassword), qPrintable(found));
        QVERIFY(found.contains(QStringLiteral("Vellumar")));
        // The keyring is on disk in the home, encrypted: the scan has a file to look into.
        QVERIFY(!QDir(home_.filePath(QStringLiteral("data/keyrings"))).entryList(QDir::Files).isEmpty());
        QVERIFY(!holdsBytes(home_.path(), kPassword.toUtf8()));
    }

private:
    const QString kKey = QStringLiteral("anna@https://dav.example.org/");
    const QString kOtherKey = QStringLiteral("boris@https://dav.example.org/");
    const QString kPassword = QStringLiteral("пароль-Ж7 q");
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_SecretStore.moc"
