/*
 * Checks that a contact book stays usable when its write journal can't be used, and that whatever
 * stands under the journal's name is left as it was. Each store operation opens the book, does one
 * step and closes it, as the main window does. The setup puts a link, a folder or another user's
 * file under the journal's name, or makes the folder read-only, or fails writes as if the disk
 * were full. The session then runs under another user's euid when the case needs one, with the
 * faults armed only for that span. The second test shows that a journal made while there was room
 * still takes an entry once the disk is full.
 */
#include "SyscallFaults.h"

#include "BookFixture.h"

#include "ContactFile.h"
#include "Cp1251.h"
#include "IoError.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "WriteJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands under the journal's name, or what keeps it from being made or grown.
enum class Journal {
    LinkToFile,
    DanglingLink,
    Folder,
    OtherUsers,
    ReadOnlyFolder,
    // In this case no journal exists yet when the disk fills; in the next, loading the book has
    // already made one.
    DiskFullNoJournal,
    DiskFullMadeBefore
};

// The uid the session takes in the cases that need another user; it is used only when the test
// runs as root.
constexpr uid_t kNobody = 65534;

// Each store operation as the main window runs it: open the book, one step, close.
QStringList loadList(const std::string& base) {
    QStringList names;
    contacts::ContactFile file(base);
    // The first callback's int is dropped; each listed record's fio is turned from CP1251 into a
    // QString and appended in the order the callbacks arrive.
    store::readLiveRecords(
        file, [](int) {},
        [&names](store::ListedRecord record) { names << QString::fromStdU16String(contacts::fromCp1251(record.fio)); });
    file.close();
    return names;
}

std::int32_t add(const std::string& base, const QString& fio) {
    contacts::ContactFile file(base);
    const std::int32_t slot = store::writeNewRecord(file, fixture::live(fio, 0));
    file.close();
    return slot;
}

void update(const std::string& base, const QString& listed, std::int32_t slot, const QString& fio) {
    contacts::ContactFile file(base);
    // The name the list showed and its slot go in with the new record, as the window passes what
    // its list holds.
    store::rewriteListedRecord(file, {fixture::cp1251(listed), slot}, fixture::live(fio, slot));
    file.close();
}

void deleteSlot(const std::string& base, const QString& listed, std::int32_t slot) {
    contacts::ContactFile file(base);
    store::freeListedRecord(file, {fixture::cp1251(listed), slot});
    file.close();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A path that can't be opened gives an empty array, so the comparisons below still work when
    // nothing readable stands there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the user's session with the euid of another user when the case needs one (root is bound by no
// permission, so only another user meets what an ordinary user meets).
class AsUser {
public:
    // switched_ becomes true only when the uid differs and seteuid succeeds; on failure the
    // session simply runs as the current user.
    explicit AsUser(uid_t uid) : switched_(uid != geteuid()) {
        if (switched_ && seteuid(uid) != 0) {
            switched_ = false;
        }
    }
    ~AsUser() {
        if (switched_) {
            // Goes back to uid 0: a switch happens in this file only when the test runs as root
            // (see the session below), so 0 is the euid it left.
            [[maybe_unused]] const int back = seteuid(0);
        }
    }

private:
    bool switched_;
};

} // namespace

Q_DECLARE_METATYPE(Journal)

class TestJournalFallback : public QObject {
    Q_OBJECT

private slots:
    void journalNeverLocksTheUserOut_data() {
        QTest::addColumn<Journal>("journal");
        QTest::newRow("a link to another file") << Journal::LinkToFile;
        QTest::newRow("a link to nothing") << Journal::DanglingLink;
        QTest::newRow("a folder") << Journal::Folder;
        QTest::newRow("another user's file") << Journal::OtherUsers;
        QTest::newRow("read-only folder, writable book") << Journal::ReadOnlyFolder;
        QTest::newRow("full disk, no journal yet") << Journal::DiskFullNoJournal;
        QTest::newRow("full disk, journal made before") << Journal::DiskFullMadeBefore;
    }

    // Whatever stands in the journal's way, the book is listed, and adds, edits and deletes are done
    // (in place when the journal cannot be used); what stands under the journal's name is left as it was.
    void journalNeverLocksTheUserOut() {
        QFETCH(Journal, journal);
        const bool otherUser = journal == Journal::OtherUsers || journal == Journal::ReadOnlyFolder;
        // Only OtherUsers needs root, to leave a file the session's user doesn't own;
        // ReadOnlyFolder still runs without root, as the current user.
        if (journal == Journal::OtherUsers && geteuid() != 0) {
            QSKIP("another user's file can only be made by root");
        }
        QTemporaryDir dir;
        const QString folder = dir.path();
        const std::string base = contacts::basePath(folder.toStdString());
        const QString basePath = QString::fromStdString(base);
        const QString journalPath = QString::fromStdString(contacts::WriteJournal::pathFor(base));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        // Four slots, with slot 1 free, so the add below is expected to reuse it rather than grow
        // the file.
        fixture::writeBase(basePath, {fixture::live("Андреев", 0), contacts::freeSlotRecord(),
                                      fixture::live("Борисов", 2), fixture::live("Васильев", 3)});
        // Puts in place what stands under the journal's name; ReadOnlyFolder and DiskFullNoJournal
        // need nothing here.
        switch (journal) {
        case Journal::LinkToFile: {
            QFile target(elsewhere);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("not a journal");
            target.close();
            QVERIFY(QFile::link(elsewhere, journalPath));
            break;
        }
        case Journal::DanglingLink:
            QVERIFY(QFile::link(elsewhere, journalPath));
            break;
        case Journal::Folder:
            QVERIFY(QDir(folder).mkdir(QFileInfo(journalPath).fileName()));
            break;
        case Journal::OtherUsers: { // left by a run with sudo
            QFile file(journalPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1480, '\0'));
            break;
        }
        case Journal::DiskFullMadeBefore:
            // Loading the book while the disk still has room makes the journal, and the size check
            // confirms it was made.
            loadList(base);
            QVERIFY(QFileInfo(journalPath).size() > 0);
            break;
        default:
            break;
        }
        // Kept so that the other user's file can later be shown to be unchanged; it is empty when
        // nothing can be read there.
        const QByteArray journalBefore = fileBytes(journalPath);
        if (otherUser) {
            // The test keeps root's groups when it takes another user's id, so the group's bits count too.
            using P = QFileDevice;
            const auto all = P::ReadOwner | P::ReadGroup | P::ReadOther;
            const auto writable = P::WriteOwner | P::WriteGroup | P::WriteOther;
            const auto enter = P::ExeOwner | P::ExeGroup | P::ExeOther;
            // The book is readable and writable by everyone, so the other user can still change
            // it; only the ReadOnlyFolder case leaves the folder without write rights, so no
            // journal can be made beside the book.
            QVERIFY(QFile::setPermissions(basePath, all | writable));
            QVERIFY(QFile::setPermissions(folder,
                                          journal == Journal::ReadOnlyFolder ? all | enter : all | enter | writable));
        }
        const bool diskFull = journal == Journal::DiskFullNoJournal || journal == Journal::DiskFullMadeBefore;
        faults::Plan full;
        full.diskFull = diskFull;
        QStringList listed;
        std::int32_t added = -1;
        QString error;
        {
            // The scope ends, and the euid goes back, before the folder's permissions are restored
            // below.
            const AsUser user(otherUser && geteuid() == 0 ? kNobody : geteuid());
            faults::arm(full, folder.toStdString());
            // The first step that throws skips the rest, and its text is kept so that the
            // comparison below prints it.
            try {
                listed = loadList(base);
                added = add(base, QStringLiteral("Григорьев"));
                update(base, QStringLiteral("Борисов"), 2, QStringLiteral("Борисов Борис"));
                deleteSlot(base, QStringLiteral("Васильев"), 3);
            } catch (const std::exception& failure) {
                error = QString::fromLocal8Bit(failure.what());
            }
            faults::disarm();
        }
        // Gives the folder back to its owner, so that the reads below work and the temporary
        // folder can be removed.
        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(error, QString());
        QCOMPARE(listed, (QStringList{"Андреев", "Борисов", "Васильев"}));
        // The free slot 1 is reused, so the new contact lands there and not in a fifth slot.
        QCOMPARE(added, 1);
        QCOMPARE(fixture::slotRecord(basePath, 0), fixture::live("Андреев", 0));
        QCOMPARE(fixture::slotRecord(basePath, 1), fixture::live("Григорьев", 1));
        QCOMPARE(fixture::slotRecord(basePath, 2), fixture::live("Борисов Борис", 2));
        QCOMPARE(fixture::slotRecord(basePath, 3), contacts::freeSlotRecord());
        // Four slots of 728 bytes each: the add reused slot 1 and the delete only marked slot 3
        // free, so the file never grew.
        QCOMPARE(fixture::fileSize(basePath), 4 * 728);
        // The link must still be a link with its target's text intact; the dangling target must
        // not be created; the folder must stay empty.
        switch (journal) {
        case Journal::LinkToFile:
            QVERIFY(QFileInfo(journalPath).isSymLink());
            QCOMPARE(fileBytes(elsewhere), QByteArray("not a journal"));
            break;
        case Journal::DanglingLink:
            QVERIFY(QFileInfo(journalPath).isSymLink());
            QVERIFY(!QFileInfo::exists(elsewhere));
            break;
        case Journal::Folder:
            QVERIFY(QFileInfo(journalPath).isDir());
            QVERIFY(QDir(journalPath).isEmpty());
            break;
        case Journal::OtherUsers:
            QCOMPARE(fileBytes(journalPath), journalBefore);
            break;
        default:
            break;
        }
    }

    // A journal made while there was room keeps protecting writes once the disk is full: the entry
    // needs no more of the disk than the journal already has.
    void journalMadeBeforeTakesEntriesOnAFullDisk() {
        QTemporaryDir dir;
        const std::string base = contacts::basePath(dir.path().toStdString());
        fixture::writeBase(QString::fromStdString(base), {fixture::live("Андреев", 0), fixture::live("Борисов", 1)});
        // Makes the journal while there is still room, as the first test checks.
        loadList(base);
        faults::Plan full;
        full.diskFull = true;
        faults::arm(full, dir.path().toStdString());
        contacts::ContactFile file(base);
        store::rewriteRecord(file, 1, fixture::live("Борисов Борис", 1));
        file.close();
        faults::disarm();
        // Closing clears only the entry's mark; the new record stays in the journal after it.
        const contacts::RecordImage written = contacts::encodeRecord(fixture::live("Борисов Борис", 1));
        const QByteArray journal = fileBytes(QString::fromStdString(contacts::WriteJournal::pathFor(base)));
        // Searches the whole journal for the 728-byte encoded record, wherever the entry put it.
        QVERIFY(journal.contains(QByteArray(reinterpret_cast<const char*>(written.data()), 728)));
        // The slot itself also holds the new record, although the disk was full.
        QCOMPARE(fixture::slotRecord(QString::fromStdString(base), 1), fixture::live("Борисов Борис", 1));
    }
};

QTEST_GUILESS_MAIN(TestJournalFallback)
#include "tst_journalfallback.moc"
