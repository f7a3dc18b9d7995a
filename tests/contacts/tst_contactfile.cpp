/*
 * Exercises ContactFile over files of fixed 728-byte slots, each the encodeRecord image of one
 * ContactRecord. The files are built byte for byte with the helpers below, so the expected layout
 * never depends on ContactFile itself. The tests cover a trailing fragment shorter than a slot,
 * reads past the end, freeing a slot in place, open failures with their system text, and a writer
 * and a reader in two processes sharing one slot.
 */
#include "ContactFile.h"
#include "ContactRecord.h"
#include "IoError.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using contacts::ContactFile;
using contacts::ContactRecord;

namespace {

// Builds a record that differs by name and number; Tel1 takes at most the first 10 characters of
// the name, so a 150-character name gives "+7 495 " followed by 10 characters.
ContactRecord Person(const std::string& name, std::int32_t nomer) {
    ContactRecord storedRecord;
    storedRecord.FIO = name;
    storedRecord.DataRojd = 31213.0;
    storedRecord.Tel1 = std::string("+7 495 ").append(name, 0, 10);
    storedRecord.Nomer = nomer;
    return storedRecord;
}

void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Turns the encoded slot image into a std::string so that slots and stray bytes can be joined with
// +.
std::string slot(const ContactRecord& storedRecord) {
    const auto bytes = contacts::encodeRecord(storedRecord);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

qint64 fileSize(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

} // namespace

class TestContactFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    std::string pathOf(const char* name) const { return dir_.filePath(name).toStdString(); }

private slots:
    void trailingPartialSlotIsIgnoredAndOverwritten() {
        const std::string path = pathOf("partial.dat");
        // Two whole slots plus four stray bytes: 2 * 728 + 4 = 1460.
        writeRaw(path, slot(Person("a", 0)) + slot(Person("b", 1)) + std::string(4, '\x7F'));
        QCOMPARE(fileSize(path), qint64(1460));
        ContactFile file(path);
        QCOMPARE(file.slotCount(), std::int64_t(2));
        QCOMPARE(file.read().FIO, std::string("a"));
        QCOMPARE(file.read().FIO, std::string("b"));
        QVERIFY(file.atEnd());
        // Reading at the end throws instead of returning an empty record.
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, file.read());
        file.write(Person("c", 2)); // appends the third slot at 1456
        QCOMPARE(file.slotCount(), std::int64_t(3));
        // The new slot starts at 2 * 728 = 1456 and covers the four stray bytes, so the length
        // becomes 2184 with nothing left over.
        QCOMPARE(fileSize(path), qint64(3 * 728));
        file.seek(2);
        QVERIFY(file.read() == Person("c", 2));
    }

    void freeingASlotKeepsTheLength() {
        const std::string path = pathOf("five.dat");
        std::string five;
        for (int i = 0; i < 5; ++i) {
            five += slot(Person("p" + std::to_string(i), i));
        }
        writeRaw(path, five);
        {
            ContactFile file(path);
            file.seek(3);
            file.write(contacts::freeSlotRecord());
            // Writing a slot moves the position one slot forward, from 3 to 4.
            QCOMPARE(file.position(), std::int64_t(4));
            file.close();
            QVERIFY(!file.isOpen());
        }
        // Freeing rewrites the slot in place; the file is neither cut nor grown.
        QCOMPARE(fileSize(path), qint64(5 * 728));
        QFile raw(QString::fromStdString(path));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray all = raw.readAll();
        const QByteArray slot3 = all.mid(3 * 728, 728);
        // A free slot is all zero bytes except byte 722 of the slot, which holds 1.
        QByteArray expected(728, '\0');
        expected[722] = 1;
        QCOMPARE(slot3, expected);
        QCOMPARE(all.mid(4 * 728, 728), QByteArray::fromStdString(slot(Person("p4", 4))));
    }

    void readManyStopsAtTheLastWholeSlot() {
        const std::string path = pathOf("many.dat");
        writeRaw(path, slot(Person("a", 0)) + slot(Person("b", 1)) + slot(Person("c", 2)) + "xyz");
        ContactFile file(path);
        file.seek(1);
        // Asks for ten records from slot 1 but gets only slots 1 and 2; the three stray bytes
        // after slot 2 form no record.
        const auto records = file.readMany(10);
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[1].FIO, std::string("c"));
        QVERIFY(file.atEnd());
        // At the end readMany returns an empty list rather than throwing, unlike read.
        QVERIFY(file.readMany(10).empty());
    }

    void emptyFileHasNoSlots() {
        const std::string path = pathOf("empty.dat");
        writeRaw(path, "");
        ContactFile file(path);
        QCOMPARE(file.slotCount(), std::int64_t(0));
        QVERIFY(file.atEnd());
        file.write(Person("first", 0));
        QCOMPARE(fileSize(path), qint64(728));
    }

    void openFailuresCarryTheSystemText_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("errorNumber");
        // An empty target makes no link, so Base.dat does not exist; the folder row links Base.dat
        // to a directory instead.
        QTest::newRow("missing") << QString() << ENOENT;
        QTest::newRow("folder") << QString("/tmp") << EISDIR;
    }
    void openFailuresCarryTheSystemText() {
        QFETCH(QString, target);
        QFETCH(int, errorNumber);
        const std::string path = pathOf("Base.dat");
        // Clears whatever an earlier row left, so each row starts without Base.dat.
        QFile::remove(QString::fromStdString(path));
        if (!target.isEmpty()) {
            QVERIFY(QFile::link(target, QString::fromStdString(path)));
        }
        try {
            ContactFile file(path);
            QFAIL("opening succeeded");
        } catch (const contacts::IoError& error) {
            QCOMPARE(error.errorNumber(), errorNumber);
            QCOMPARE(QString(error.what()), QString(std::strerror(errorNumber)));
        }
        QFile::remove(QString::fromStdString(path));
    }

    // Root may write anything, so the read-only check runs as an ordinary user where the tests run as root.
    void readOnlyFileCannotBeOpened() {
        // The folder gets mode 0705 so the unprivileged user, counted as other, can still reach
        // the file inside it.
        QVERIFY(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                       QFileDevice::ExeOther));
        const std::string path = pathOf("readonly.dat");
        writeRaw(path, slot(Person("a", 0)));
        // Mode 0444: no one may write the file, so the open is expected to fail with EACCES.
        QVERIFY(QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::ReadOther));
        const bool asRoot = geteuid() == 0;
        if (asRoot) {
            // Switches the effective user to 65534 so the permission bits apply; the test fails
            // here if the switch is refused.
            QCOMPARE(seteuid(65534), 0);
        }
        // Stays 0 if the open succeeds, so the comparison with EACCES below then fails.
        int errorNumber = 0;
        QString text;
        try {
            ContactFile file(path);
        } catch (const contacts::IoError& error) {
            errorNumber = error.errorNumber();
            text = error.what();
        }
        // Root is restored before any comparison, because a failing QCOMPARE returns from the
        // function and would leave the process running as the other user.
        if (asRoot) {
            QCOMPARE(seteuid(0), 0);
        }
        QCOMPARE(errorNumber, EACCES);
        QCOMPARE(text, QString(std::strerror(EACCES)));
    }

    // A writer rewrites one slot with two different records as fast as it can while another
    // process reads it: every record read must be one of the two, never a mix.
    void readerInAnotherProcessNeverSeesATornRecord() {
        const std::string path = pathOf("shared.dat");
        // The two records differ in FIO over 150 bytes and in Adr over 255 bytes, so a read that
        // mixes parts of both matches neither.
        const ContactRecord first = Person(std::string(150, 'A'), 0);
        ContactRecord second = Person(std::string(150, 'B'), 0);
        second.Adr = std::string(255, 'b');
        writeRaw(path, slot(first));

        const pid_t writer = fork();
        QVERIFY(writer >= 0);
        // The child writes 3000 times, alternating the records, and leaves with _exit so it skips
        // the exit handlers of the test process it was copied from.
        if (writer == 0) {
            ContactFile file(path);
            for (int i = 0; i < 3000; ++i) {
                file.seek(0);
                file.write(i % 2 == 0 ? second : first);
            }
            _exit(0);
        }
        int reads = 0;
        int torn = 0;
        int status = 0;
        ContactFile file(path);
        // waitpid with WNOHANG returns 0 while the writer still runs; the loop ends only once the
        // writer has been reaped and at least 1000 reads are done.
        while (waitpid(writer, &status, WNOHANG) == 0 || reads < 1000) {
            file.seek(0);
            const ContactRecord seen = file.read();
            ++reads;
            if (!(seen == first) && !(seen == second)) {
                ++torn;
            }
        }
        // An uncaught exception in the child would end it abnormally, so a normal exit with status
        // 0 also shows that none of its writes threw.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(torn, 0);
        QVERIFY(reads >= 1000);
    }
};

QTEST_GUILESS_MAIN(TestContactFile)
#include "tst_contactfile.moc"
