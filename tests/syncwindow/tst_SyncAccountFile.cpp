/*
 * Checks the account-file helpers. A folder with no file reads back as an unset account, and a
 * written account reads back field by field. The file keeps owner-only permissions when it is
 * written again, a write into a folder that does not exist throws std::runtime_error, and
 * passwordKey tells accounts apart by server and user but not by address book. Each test works in
 * its own QTemporaryDir, so nothing one row writes is seen by another.
 */
#include "SyncAccountFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registers SyncAccount with the meta-type system so QTest::addColumn can hold whole accounts as a
// data column.
Q_DECLARE_METATYPE(davsync::SyncAccount)

class TestSyncAccountFile : public QObject {
    Q_OBJECT

private slots:
    void noFileIsNoAccount() {
        QTemporaryDir dir;
        // A fresh temporary folder holds no account file, and the read is expected to give an
        // unset account rather than throw.
        QVERIFY(!syncwindow::readSyncAccount(dir.path().toStdString()).isSet());
    }

    void writtenAccountReadsBack_data() {
        QTest::addColumn<davsync::SyncAccount>("account");
        QTest::newRow("plain") << davsync::SyncAccount{
            QUrl("https://dav.example.org"), "anna", QUrl("https://dav.example.org/anna/contacts/"), {}};
        // Covers a bare IP host with an explicit port, a percent-encoded space in the book path
        // and a non-empty pinned hash, all of which must survive the round trip.
        QTest::newRow("pinned certificate, port, path") << davsync::SyncAccount{
            QUrl("https://127.0.0.1:5232/"), "boris", QUrl("https://127.0.0.1:5232/boris/book%20one/"),
            QByteArray::fromHex("00ff10a0b1c2d3e4f50617283940a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2")};
        // A user name the key file would trim, escape or split if written as it is.
        QTest::newRow("Cyrillic user with spaces and escapes")
            << davsync::SyncAccount{QUrl("https://облако.example.ru/dav"),
                                    " Анна Петровна\\n = ;x ",
                                    QUrl("https://облако.example.ru/dav/addressbooks/anna/"),
                                    {}};
    }

    void writtenAccountReadsBack() {
        QFETCH(davsync::SyncAccount, account);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        syncwindow::writeSyncAccount(folder, account);
        const davsync::SyncAccount read = syncwindow::readSyncAccount(folder);
        // Each field is compared on its own, so a failure names the one that did not come back as
        // written.
        QCOMPARE(read.server, account.server);
        QCOMPARE(read.user, account.user);
        QCOMPARE(read.addressBook, account.addressBook);
        QCOMPARE(read.pinnedSha256, account.pinnedSha256);
        QVERIFY(read.isSet());
    }

    // Only the user may read the file, also after it is written a second time over an existing one.
    void fileIsTheUsersOnly() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const davsync::SyncAccount account{
            QUrl("https://dav.example.org"), "anna", QUrl("https://dav.example.org/anna/"), {}};
        // Two passes: the first creates the file and the second writes over it, so the check
        // covers both a new file and a replaced one.
        for (int time = 0; time < 2; ++time) {
            syncwindow::writeSyncAccount(folder, account);
            // Only read and write for the owner are expected. On Unix Qt reports the User bits as
            // the Owner bits when the test runs as the file's owner, so both pairs appear and no
            // group or other bit may.
            QCOMPARE(QFile::permissions(syncwindow::accountFilePath(folder)),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        }
    }

    void unwritableFolderRaises() {
        // An empty account is enough, because the write is expected to fail on the folder alone.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 syncwindow::writeSyncAccount("/nonexistent/folder", davsync::SyncAccount{}));
    }

    void passwordKeysTellAccountsApart() {
        const davsync::SyncAccount anna{QUrl("https://dav.example.org"), "anna", {}, {}};
        const davsync::SyncAccount boris{QUrl("https://dav.example.org"), "boris", {}, {}};
        const davsync::SyncAccount annaElsewhere{QUrl("https://other.example.org"), "anna", {}, {}};
        // The key must change with the user and with the server, and stay the same when only the
        // book changes, so one stored password serves every book of one login.
        QVERIFY(syncwindow::passwordKey(anna) != syncwindow::passwordKey(boris));
        QVERIFY(syncwindow::passwordKey(anna) != syncwindow::passwordKey(annaElsewhere));
        davsync::SyncAccount annaOtherBook = anna;
        annaOtherBook.addressBook = QUrl("https://dav.example.org/anna/work/");
        QCOMPARE(syncwindow::passwordKey(annaOtherBook), syncwindow::passwordKey(anna));
    }
};

QTEST_GUILESS_MAIN(TestSyncAccountFile)
#include "tst_SyncAccountFile.moc"
