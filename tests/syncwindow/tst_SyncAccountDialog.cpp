/*
 * Drives SyncAccountDialog through its widgets, found by object name, against the fake server,
 * secret store and message service, with a fresh temporary folder for the account file. init
 * rebuilds the folder, fakes and dialog for every test, and cleanup destroys the dialog before the
 * next init replaces the fakes it was built with. Buttons are pressed through click, which waits
 * until busy() is false, so each assertion sees the finished look-up and any retry after a
 * certificate question. The checks cover the look-up arguments and thread, the saved account and
 * password key, the status label with its failure property, and the questions shown.
 */
#include "FakeMessageService.h"
#include "FakeSecretStore.h"
#include "FakeSyncServices.h"
#include "SyncAccountDialog.h"
#include "SyncAccountFile.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(davsync::ServerProblem)

namespace {

// Fingerprint that the scripted servers report for an untrusted certificate; they answer only
// look-ups whose pinned bytes equal it.
const QByteArray kSha = QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90");

// Searches every file under folder, hidden files and subfolders included, for a byte sequence. It
// is used to show that the password never reaches a file on disk.
bool folderHolds(const QString& folder, const QByteArray& bytes) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The set-up dialog driven as a user does: typing, clicking "Найти", "Проверить" and "Сохранить", answering
// the certificate question; the server is a fake that answers on the look-up's own thread.
class TestSyncAccountDialog : public QObject {
    Q_OBJECT

private slots:
    // Rebuilt for each test so that no look-ups, answers or saved accounts carry over. loadAccount
    // runs here on a new, empty folder.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fake_ = std::make_unique<FakeSyncServicesState>();
        // The store and the message service are members held by value, so assigning fresh objects
        // clears their recorded passwords, queued answers and shown messages.
        secrets_ = platform::FakeSecretStore();
        messages_ = platform::FakeMessageService();
        lookupThreads_.clear();
        // The default answer returns one book and records the calling thread, so a test can prove
        // the look-up left the GUI thread.
        fake_->answer = [this](const FakeSyncServicesState::Lookup&) {
            lookupThreads_.append(QThread::currentThread());
            return books({"https://dav.example.org/anna/contacts/"});
        };
        dialog_ = std::make_unique<syncwindow::SyncAccountDialog>(
            dir_->path().toStdString(), fake_->services(QThread::currentThread()), secrets_, messages_);
        dialog_->loadAccount();
        dialog_->show();
    }

    // Only the dialog is destroyed here. It must go before init replaces the fakes it uses.
    void cleanup() { dialog_.reset(); }

    void findsTheOnlyBookAndSavesTheAccount() {
        type("dav.example.org", " anna ", "пароль 1");
        click("findButton");
        QCOMPARE(fake_->lookups.size(), 1);
        // A bare host is asked over HTTPS; the user name without the spaces typed around it.
        QCOMPARE(fake_->lookups[0].address, QUrl("https://dav.example.org"));
        QCOMPARE(fake_->lookups[0].user, QStringLiteral("anna"));
        QCOMPARE(fake_->lookups[0].password, QStringLiteral("пароль 1"));
        // The look-up ran on a thread other than the test's, so the dialog did not block its own
        // thread.
        QVERIFY(!lookupThreads_.contains(QThread::currentThread()));
        QCOMPARE(bookList()->count(), 1);
        // A single found book is selected without any user action, which lets Save proceed at
        // once.
        QVERIFY(bookList()->currentItem()->isSelected());
        click("saveButton");
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        const davsync::SyncAccount saved = syncwindow::readSyncAccount(folder());
        QCOMPARE(saved.server, QUrl("https://dav.example.org"));
        QCOMPARE(saved.user, QStringLiteral("anna"));
        QCOMPARE(saved.addressBook, QUrl("https://dav.example.org/anna/contacts/"));
        QCOMPARE(secrets_.passwords.value(syncwindow::passwordKey(saved)), QStringLiteral("пароль 1"));
        // The password is kept only in the secret store under passwordKey; no file in the folder
        // contains its UTF-8 bytes.
        QVERIFY(!folderHolds(dir_->path(), QStringLiteral("пароль 1").toUtf8()));
    }

    void severalBooksWaitForTheUsersChoice() {
        fake_->answer = [](const FakeSyncServicesState::Lookup&) {
            return books({"https://dav.example.org/a/", "https://dav.example.org/b/"});
        };
        type("https://dav.example.org", "anna", "secret");
        click("findButton");
        QCOMPARE(bookList()->count(), 2);
        QVERIFY(status().contains(QStringLiteral("Выберите")));
        click("saveButton");
        // With two books and none chosen, Save is refused: the dialog stays open and writes no
        // file.
        QVERIFY(dialog_->isVisible());
        QVERIFY(!QFile::exists(syncwindow::accountFilePath(folder())));
        bookList()->setCurrentRow(1);
        click("saveButton");
        QCOMPARE(syncwindow::readSyncAccount(folder()).addressBook, QUrl("https://dav.example.org/b/"));
    }

    void failuresAreSaidPlainly_data() {
        QTest::addColumn<davsync::ServerProblem>("problem");
        QTest::addColumn<QString>("text");
        QTest::newRow("address") << davsync::ServerProblem::Address
                                 << QStringLiteral("Сервер dav.example.org не найден");
        QTest::newRow("password") << davsync::ServerProblem::Authentication
                                  << QStringLiteral("Сервер не принял имя пользователя или пароль");
        QTest::newRow("not CardDAV") << davsync::ServerProblem::NotCardDav
                                     << QStringLiteral("По этому адресу нет сервера CardDAV");
        // An untrusted certificate the server did not describe cannot be accepted: it is only reported.
        QTest::newRow("certificate without fingerprint")
            << davsync::ServerProblem::TlsUntrusted << QStringLiteral("Сертификат сервера не заверен");
    }

    void failuresAreSaidPlainly() {
        QFETCH(davsync::ServerProblem, problem);
        QFETCH(QString, text);
        // Captures by reference: problem and text are locals of this test, and each look-up
        // finishes inside click before they go out of scope.
        fake_->answer = [&](const FakeSyncServicesState::Lookup&) -> QList<davsync::FoundAddressBook> {
            throw davsync::ServerFailure(problem, text, 401);
        };
        type("dav.example.org", "anna", "wrong");
        // Find and Check report a failure the same way, with the ServerFailure's text as status
        // and the failure property set. Neither shows a question, even for TlsUntrusted without a
        // fingerprint.
        for (const char* button : {"findButton", "checkButton"}) {
            click(button);
            QCOMPARE(status(), text);
            QVERIFY(statusLabel()->property("failure").toBool());
        }
        // One look-up per button press; a failure is not retried.
        QCOMPARE(fake_->lookups.size(), 2);
        QCOMPARE(bookList()->count(), 0);
        QVERIFY(messages_.shown.isEmpty());
    }

    void untrustedCertificateIsPinnedOnlyOnYes_data() {
        QTest::addColumn<platform::Answer>("answer");
        QTest::newRow("no") << platform::Answer::No;
        QTest::newRow("yes") << platform::Answer::Yes;
    }

    void untrustedCertificateIsPinnedOnlyOnYes() {
        QFETCH(platform::Answer, answer);
        fake_->answer = [](const FakeSyncServicesState::Lookup& lookup) {
            // The scripted server accepts only look-ups pinned to kSha, so a Yes must lead to a
            // second look-up that carries it.
            if (lookup.pinned != kSha) {
                throw davsync::ServerFailure(davsync::ServerProblem::TlsUntrusted,
                                             QStringLiteral("Сертификат сервера не заверен"), 0, kSha);
            }
            return books({"https://127.0.0.1:5232/anna/book/"});
        };
        // The queued answer is what the fake message service returns to the certificate question.
        messages_.queueAnswer(answer);
        type("https://127.0.0.1:5232", "anna", "secret");
        click("findButton");
        QCOMPARE(messages_.shown.size(), 1);
        // The question must quote the reported fingerprint as colon-separated upper-case hex
        // pairs; only its first eight bytes are checked.
        QVERIFY(messages_.shown[0].text.contains(QStringLiteral("A1:B2:C3:D4:E5:F6:07:18")));
        QCOMPARE(messages_.shown[0].defaultButton, platform::Answer::No);
        if (answer == platform::Answer::No) {
            // On No there is no retry, and the untrusted-certificate text stays as the status.
            QCOMPARE(fake_->lookups.size(), 1);
            QCOMPARE(status(), QStringLiteral("Сертификат сервера не заверен"));
            QCOMPARE(bookList()->count(), 0);
            return;
        }
        QCOMPARE(fake_->lookups.size(), 2);
        QCOMPARE(fake_->lookups[1].pinned, kSha);
        click("saveButton");
        QCOMPARE(syncwindow::readSyncAccount(folder()).pinnedSha256, kSha);
        // Once pinned, the next look-up is not asked about again.
        click("checkButton");
        QCOMPARE(messages_.shown.size(), 1);
    }

    void checkAsksForTheChosenBook() {
        type("dav.example.org", "anna", "secret");
        click("checkButton");
        // With no book chosen yet, Check asks at the server address itself, and the status points
        // the user to Find.
        QCOMPARE(fake_->lookups.last().address, QUrl("https://dav.example.org"));
        QVERIFY(status().contains(QStringLiteral("Найти")));
        click("findButton");
        click("checkButton");
        // After Find, Check asks at the chosen book's own address.
        QCOMPARE(fake_->lookups.last().address, QUrl("https://dav.example.org/anna/contacts/"));
        QCOMPARE(status(), QStringLiteral("Соединение установлено, адресная книга доступна"));
        QVERIFY(!statusLabel()->property("failure").toBool());
    }

    void missingFieldsAskNobody_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server") << ""
                                   << "anna"
                                   << "адрес сервера";
        // Only web addresses are accepted, so an ftp scheme is refused like an empty field.
        QTest::newRow("not a web address") << "ftp://dav.example.org"
                                           << "anna"
                                           << "адрес сервера";
        QTest::newRow("no user") << "dav.example.org"
                                 << ""
                                 << "имя пользователя";
    }

    void missingFieldsAskNobody() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        type(server, user, "secret");
        click("findButton");
        QVERIFY2(status().contains(expected), qPrintable(status()));
        // The fields are validated in the dialog, so the fake server is never called.
        QVERIFY(fake_->lookups.isEmpty());
    }

    // Opened again, the dialog shows the saved account with its password, and saving it needs no look-up.
    void savedAccountIsShownAgain() {
        const davsync::SyncAccount account{QUrl("https://dav.example.org"), "anna",
                                           QUrl("https://dav.example.org/anna/contacts/"), kSha};
        syncwindow::writeSyncAccount(folder(), account);
        secrets_.passwords.insert(syncwindow::passwordKey(account), "stored");
        // After the file and the password are written, loading again shows the saved book as the
        // only entry of the list.
        dialog_->loadAccount();
        QCOMPARE(field("serverField")->text(), QStringLiteral("https://dav.example.org"));
        QCOMPARE(field("userField")->text(), QStringLiteral("anna"));
        QCOMPARE(field("passwordField")->text(), QStringLiteral("stored"));
        QCOMPARE(field("passwordField")->echoMode(), QLineEdit::Password);
        QCOMPARE(bookList()->count(), 1);
        click("saveButton");
        // Saving unchanged keeps the stored fingerprint and asks the server nothing.
        QCOMPARE(syncwindow::readSyncAccount(folder()).pinnedSha256, kSha);
        QVERIFY(fake_->lookups.isEmpty());
    }

    void anotherServerForgetsBooksAndCertificate() {
        fake_->answer = [](const FakeSyncServicesState::Lookup& lookup) {
            if (lookup.pinned != kSha) {
                throw davsync::ServerFailure(davsync::ServerProblem::TlsUntrusted, QStringLiteral("не заверен"), 0,
                                             kSha);
            }
            return books({"https://a.example.org/book/"});
        };
        messages_.queueAnswer(platform::Answer::Yes);
        type("a.example.org", "anna", "secret");
        click("findButton");
        QCOMPARE(bookList()->count(), 1);
        // Typing into the server field clears the found books and forgets the pinned certificate.
        // The next Find therefore sends no pin, and the question is asked again.
        QTest::keyClicks(field("serverField"), "x");
        QCOMPARE(bookList()->count(), 0);
        click("findButton");
        QCOMPARE(fake_->lookups.last().pinned, QByteArray());
        // Two questions in all, one for each time the certificate was met without a pin.
        QCOMPARE(messages_.shown.size(), 2);
    }

    void secretStoreFailureSavesNothing() {
        // With the secret store failing, Save shows an error and writes no account file, so an
        // account never exists without its password.
        secrets_.failing = true;
        type("dav.example.org", "anna", "secret");
        click("findButton");
        click("saveButton");
        QVERIFY(dialog_->isVisible());
        QVERIFY(!QFile::exists(syncwindow::accountFilePath(folder())));
        QCOMPARE(messages_.shown.size(), 1);
        QCOMPARE(messages_.shown[0].kind, platform::FakeMessageService::Kind::Error);
        QVERIFY(messages_.shown[0].text.contains(QStringLiteral("Хранилище паролей недоступно")));
    }

    // The window stays alive while the server is slow: the buttons wait, the dialog still paints.
    void controlsWaitWhileTheServerAnswers() {
        // The look-up blocks on this semaphore until the test releases it, which holds the dialog
        // in its busy state.
        QSemaphore release;
        fake_->answer = [&release](const FakeSyncServicesState::Lookup&) {
            release.acquire();
            return books({"https://dav.example.org/anna/"});
        };
        type("dav.example.org", "anna", "secret");
        // Clicked directly rather than through click, which would wait for the look-up that is
        // still blocked.
        QTest::mouseClick(button("findButton"), Qt::LeftButton);
        QVERIFY(dialog_->busy());
        for (const char* name : {"findButton", "checkButton", "saveButton"}) {
            QVERIFY(!button(name)->isEnabled());
        }
        // Events are processed while the look-up is blocked, which shows that the GUI thread is
        // not waiting on it.
        QCoreApplication::processEvents();
        release.release();
        // QTRY_VERIFY polls with the event loop running, so the look-up's result can reach the
        // dialog.
        QTRY_VERIFY(!dialog_->busy());
        QTRY_VERIFY(button("saveButton")->isEnabled());
        QCOMPARE(bookList()->count(), 1);
    }

private:
    std::string folder() const { return dir_->path().toStdString(); }
    QLineEdit* field(const char* name) const { return dialog_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return dialog_->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QListWidget* bookList() const { return dialog_->findChild<QListWidget*>(QStringLiteral("bookList")); }
    QLabel* statusLabel() const { return dialog_->findChild<QLabel*>(QStringLiteral("statusLabel")); }
    QString status() const { return statusLabel()->text(); }

    // Text is set as given, surrounding spaces included, so the dialog's own trimming is what gets
    // tested.
    void type(const QString& server, const QString& user, const QString& password) {
        field("serverField")->setText(server);
        field("userField")->setText(user);
        field("passwordField")->setText(password);
    }

    // Clicks and waits until the look-up it started, and any retry after a question, has answered.
    void click(const char* name) {
        QPushButton* target = button(name);
        // A disabled button would ignore the click while busy() was already false, so the wait
        // would pass without any look-up; the check is made first.
        QVERIFY(target->isEnabled());
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->busy());
    }

    // Members are destroyed in reverse order, so dialog_, declared last, goes before the fakes and
    // the folder it uses.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeSyncServicesState> fake_;
    platform::FakeSecretStore secrets_;
    platform::FakeMessageService messages_;
    QList<QThread*> lookupThreads_;
    std::unique_ptr<syncwindow::SyncAccountDialog> dialog_;
};

// The dialog is shown on screen, so this needs a full widget application rather than a core one.
QTEST_MAIN(TestSyncAccountDialog)
#include "tst_SyncAccountDialog.moc"
