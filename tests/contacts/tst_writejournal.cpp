#include "ContactFile.h"
#include "ContactRecord.h"
#include "FileCalls.h"
#include "IoError.h"
#include "ProgramFolder.h"
#include "WriteJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using contacts::ContactFile;
using contacts::ContactRecord;

namespace {

constexpr std::int32_t kSlots = 7;
constexpr qint64 kSlotSize = static_cast<qint64>(contacts::kRecordSize);

ContactRecord Person(const char* name, std::int32_t nomer) {
    ContactRecord storedRecord;
    storedRecord.FIO = name;
    storedRecord.DataRojd = 31213.0;
    storedRecord.Tel1 = "+7 495 123-45-67";
    storedRecord.Nomer = nomer;
    return storedRecord;
}

QByteArray bytesOf(const ContactRecord& storedRecord) {
    const auto bytes = contacts::encodeRecord(storedRecord);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray oldBook() {
    QByteArray book;
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        book += bytesOf(Person(QByteArray("old ").append(QByteArray::number(slot)).constData(), slot));
    }
    return book;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Overwrites part of the book in place (same file, same inode), as the writer's own pwrite would.
void patch(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A writer process that writes `storedRecord` into `slot` and dies before it closes the book, as a kill
// after the write would leave it.
void writeAndDie(const std::string& base, std::int32_t slot, const ContactRecord& storedRecord) {
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            ContactFile file(base);
            file.seek(slot);
            file.write(storedRecord);
            _exit(0); // with the book still open: nothing after the write runs
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Runs `body` in a child process and gives its exit code; -1 when it had not ended after `seconds`
// (it is then killed), so that a wait without end fails the test instead of stopping it.
int exitCodeWithin(const std::function<int()>& body, int seconds) {
    const pid_t child = fork();
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code);
    }
    int status = 0;
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
        }
        usleep(10'000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// A journal entry as a writer lays it down: magic "VJN2", FNV-1a checksum of the rest, slot, the
// append flag, the slot's bytes before and after. Made here byte by byte, as a hostile file would be.
QByteArray craftedEntry(std::int64_t slot, std::uint64_t appends, const QByteArray& before, const QByteArray& after) {
    QByteArray entry(24, '\0');
    std::memcpy(entry.data() + 8, &slot, sizeof slot);
    std::memcpy(entry.data() + 16, &appends, sizeof appends);
    entry += before.leftJustified(kSlotSize, '\0', true);
    entry += after.leftJustified(kSlotSize, '\0', true);
    std::uint32_t hash = 2166136261u;
    for (qsizetype i = 8; i < entry.size(); ++i) {
        hash = (hash ^ static_cast<std::uint8_t>(entry[i])) * 16777619u;
    }
    const std::uint32_t magic = 0x324E4A56;
    std::memcpy(entry.data(), &magic, sizeof magic);
    std::memcpy(entry.data() + 4, &hash, sizeof hash);
    return entry;
}

// The slot number whose offset, slot x 728 taken modulo 2^64, is `offset`: a multiple of 8 only.
std::int64_t slotOverflowingTo(std::uint64_t offset) {
    // 728 = 8 x 91; 91 is odd, so it has an inverse modulo 2^61 (Newton's iteration doubles the bits).
    std::uint64_t inverse = 91;
    for (int i = 0; i < 6; ++i) {
        inverse *= 2 - 91 * inverse;
    }
    return static_cast<std::int64_t>(((offset / 8) * inverse) & ((std::uint64_t{1} << 61) - 1));
}

// An open description of the book's own, to hold or look at a slot's lock as another program would.
struct SlotLockProbe {
    int fd;
    explicit SlotLockProbe(const QString& base) : fd(::open(base.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC)) {}
    ~SlotLockProbe() { ::close(fd); }
    struct flock range(short type, std::int32_t slot) const {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = slot * kSlotSize;
        lock.l_len = kSlotSize;
        return lock;
    }
    bool hold(std::int32_t slot) const {
        struct flock lock = range(F_WRLCK, slot);
        return fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    // Whether any other open holds a lock on the slot now.
    bool heldElsewhere(std::int32_t slot) const {
        struct flock lock = range(F_WRLCK, slot);
        return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
};

enum class Damage { Torn, NotBegun, None, EntryCut, BookReplaced, HalfAppended };

struct Book {
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("Base.dat"));
    QString journal = QString::fromStdString(contacts::WriteJournal::pathFor(base.toStdString()));
    QString photo(std::int32_t slot) const {
        return QString::fromStdString(contacts::photoPath(dir.path().toStdString(), slot));
    }
};

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(std::int64_t)

class TestWriteJournal : public QObject {
    Q_OBJECT

private slots:
    void nextOpenFinishesWhatAKillLeft_data() {
        QTest::addColumn<std::int32_t>("slot");
        QTest::addColumn<bool>("freed");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("finished"); // the slot ends with the new bytes, not the old ones
        QTest::newRow("killed inside the record write") << 5 << false << Damage::Torn << true;
        QTest::newRow("killed before the record write began") << 5 << false << Damage::NotBegun << true;
        QTest::newRow("delete killed before its photo was removed") << 5 << true << Damage::None << true;
        QTest::newRow("delete killed inside the record write") << 5 << true << Damage::Torn << true;
        QTest::newRow("journal entry itself cut off") << 5 << false << Damage::EntryCut << false;
        QTest::newRow("book replaced by another file since") << 5 << false << Damage::BookReplaced << false;
        QTest::newRow("killed inside an append") << kSlots << false << Damage::HalfAppended << true;
        QTest::newRow("killed after an append") << kSlots << false << Damage::None << true;
    }

    void nextOpenFinishesWhatAKillLeft() {
        QFETCH(std::int32_t, slot);
        QFETCH(bool, freed);
        QFETCH(Damage, damage);
        QFETCH(bool, finished);
        Book book;
        const QByteArray old = oldBook();
        writeAll(book.base, old);
        QVERIFY(QDir(book.dir.path()).mkpath(QStringLiteral("Photos")));
        writeAll(book.photo(slot), "picture of the old contact");
        const ContactRecord written = freed ? contacts::freeSlotRecord() : Person("new", slot);
        writeAndDie(book.base.toStdString(), slot, written);
        QVERIFY(QFile::exists(book.journal));

        const qint64 offset = slot * kSlotSize;
        const QByteArray before = old.mid(offset, kSlotSize); // empty for an append
        switch (damage) {
        case Damage::Torn: // the first part of the write went in, the rest did not
            patch(book.base, offset + kSlotSize / 2, before.mid(kSlotSize / 2));
            break;
        case Damage::NotBegun:
            patch(book.base, offset, before);
            break;
        case Damage::EntryCut: {
            patch(book.base, offset, before);
            QByteArray entry = readAll(book.journal);
            entry[entry.size() - 1] = static_cast<char>(entry[entry.size() - 1] ^ 0x5A);
            writeAll(book.journal, entry);
            break;
        }
        case Damage::BookReplaced: { // another copy of the book put in place, another contact in the slot
            QByteArray other = old;
            other.replace(offset, kSlotSize, bytesOf(Person("other 5", slot)));
            QVERIFY(QFile::remove(book.base));
            writeAll(book.base, other);
            break;
        }
        case Damage::HalfAppended:
            QVERIFY(QFile::resize(book.base, old.size() + kSlotSize / 2));
            break;
        case Damage::None:
            break;
        }
        const QByteArray left = readAll(book.base);

        {
            ContactFile next(book.base.toStdString());
            next.close();
        }
        const QByteArray after = readAll(book.base);
        if (finished) {
            QCOMPARE(after.size(), qMax(old.size(), offset + kSlotSize));
            QCOMPARE(after.mid(offset, kSlotSize), bytesOf(written));
            QCOMPARE(after.left(offset), old.left(offset));
            QCOMPARE(after.mid(offset + kSlotSize), old.mid(offset + kSlotSize));
        } else {
            QCOMPARE(after, left);
        }
        // A freed slot keeps no photo; any other outcome leaves the photo to the store.
        QCOMPARE(QFile::exists(book.photo(slot)), !(finished && freed));

        // Finished once: a later open finds nothing to do, even when the slot is changed meanwhile.
        patch(book.base, offset, bytesOf(Person("changed since", slot)));
        ContactFile again(book.base.toStdString());
        again.close();
        QCOMPARE(readAll(book.base).mid(offset, kSlotSize), bytesOf(Person("changed since", slot)));
    }

    // A writer that is still running owns its entry: an open beside it must not write for it.
    void liveWritersEntryIsLeftAlone() {
        Book book;
        const QByteArray old = oldBook();
        writeAll(book.base, old);
        ContactFile writer(book.base.toStdString());
        writer.seek(2);
        writer.write(Person("new", 2));
        patch(book.base, 2 * kSlotSize, old.mid(2 * kSlotSize, kSlotSize)); // as if between its two writes
        {
            ContactFile reader(book.base.toStdString());
            reader.seek(2);
            QCOMPARE(reader.read().FIO, std::string("old 2"));
            reader.close();
        }
        writer.close();
    }

    // An entry is acted on only when every field fits the book; a crafted one changes nothing.
    void craftedEntryIsNotActedOn_data() {
        QTest::addColumn<std::int64_t>("slot");
        QTest::addColumn<quint64>("appends");
        QTest::addColumn<qint64>("beforeAt"); // where in the book the entry's old bytes are taken from
        QTest::addColumn<QByteArray>("after");
        const QByteArray forged = bytesOf(Person("forged", 5));
        // 2 x 728 + 360: the second half of slot 2 and the first half of slot 3.
        QTest::newRow("slot overflowing into two other records")
            << slotOverflowingTo(2 * kSlotSize + 360) << quint64(0) << qint64(2 * kSlotSize + 360) << forged;
        QTest::newRow("slot past the end") << std::int64_t(kSlots + 2) << quint64(0) << qint64(-1) << forged;
        QTest::newRow("negative slot") << std::int64_t(-3) << quint64(0) << qint64(-1) << forged;
        QTest::newRow("append flag neither 0 nor 1") << std::int64_t(kSlots) << quint64(2) << qint64(-1) << forged;
        QTest::newRow("append with old bytes") << std::int64_t(kSlots) << quint64(1) << qint64(0) << forged;
        QByteArray overlong = forged;
        overlong[0] = static_cast<char>(200); // a name length beyond its 150 bytes
        QTest::newRow("name length beyond its field")
            << std::int64_t(5) << quint64(0) << qint64(5 * kSlotSize) << overlong;
        QByteArray stray = forged;
        stray[151] = 'x'; // the byte between the name and the date, which no field covers
        QTest::newRow("bytes where no field is") << std::int64_t(5) << quint64(0) << qint64(5 * kSlotSize) << stray;
    }

    void craftedEntryIsNotActedOn() {
        QFETCH(std::int64_t, slot);
        QFETCH(quint64, appends);
        QFETCH(qint64, beforeAt);
        QFETCH(QByteArray, after);
        Book book;
        const QByteArray old = oldBook();
        writeAll(book.base, old);
        const QByteArray before = beforeAt >= 0 ? old.mid(beforeAt, kSlotSize) : QByteArray();
        writeAll(book.journal, craftedEntry(slot, appends, before, after));
        {
            ContactFile next(book.base.toStdString());
            next.close();
        }
        QCOMPARE(readAll(book.base), old);
    }

    // A writer waiting for another writer to finish holds no slot: whoever else needs that slot
    // (a reader, or an open finishing a killed writer's entry) is never kept waiting on it in turn.
    void waitingWriterHoldsNoSlot() {
        Book book;
        writeAll(book.base, oldBook());
        int toFirst[2];
        int fromFirst[2];
        QCOMPARE(pipe(toFirst), 0);
        QCOMPARE(pipe(fromFirst), 0);
        const pid_t first = fork();
        if (first == 0) { // a writer whose operation is still under way (its photo step, say)
            ContactFile file(book.base.toStdString());
            file.seek(1);
            file.write(Person("first", 1));
            char byte = 'w';
            [[maybe_unused]] const ssize_t said = write(fromFirst[1], &byte, 1);
            [[maybe_unused]] const ssize_t heard = read(toFirst[0], &byte, 1);
            file.close();
            _exit(0);
        }
        char byte = 0;
        QCOMPARE(read(fromFirst[0], &byte, 1), ssize_t(1));
        const pid_t second = fork();
        if (second == 0) {
            contacts::setLockPatience(std::chrono::seconds(20));
            ContactFile file(book.base.toStdString());
            file.seek(5);
            file.write(Person("second", 5));
            file.close();
            _exit(0);
        }
        QTest::qWait(400); // the second writer is waiting by now
        const bool slotHeld = SlotLockProbe(book.base).heldElsewhere(5);
        QCOMPARE(write(toFirst[1], "x", 1), ssize_t(1));
        int status = 0;
        QCOMPARE(waitpid(first, &status, 0), first);
        QCOMPARE(waitpid(second, &status, 0), second);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY2(!slotHeld, "the waiting writer holds the slot it is about to write");
        QCOMPARE(readAll(book.base).mid(5 * kSlotSize, kSlotSize), bytesOf(Person("second", 5)));
    }

    // Finishing a killed writer's entry needs its slot; when another program keeps that slot locked,
    // the open gives up after the lock patience with the system's answer instead of waiting for ever.
    void recoveryGivesUpOnALockedSlot() {
        Book book;
        writeAll(book.base, oldBook());
        writeAndDie(book.base.toStdString(), 5, Person("new", 5));
        const SlotLockProbe other(book.base);
        QVERIFY(other.hold(5));
        const int code = exitCodeWithin(
            [&book] {
                contacts::setLockPatience(std::chrono::milliseconds(200));
                try {
                    ContactFile file(book.base.toStdString());
                } catch (const contacts::IoError& error) {
                    return error.errorNumber() == EAGAIN && std::strcmp(error.what(), std::strerror(EAGAIN)) == 0 ? 0
                                                                                                                  : 2;
                }
                return 1;
            },
            15);
        QCOMPARE(code, 0);
    }

    // A book closed after its write leaves no entry behind to finish.
    void closedWriteLeavesNothingToFinish() {
        Book book;
        const QByteArray old = oldBook();
        writeAll(book.base, old);
        {
            ContactFile writer(book.base.toStdString());
            writer.seek(4);
            writer.write(Person("new", 4));
            writer.close();
        }
        patch(book.base, 4 * kSlotSize, old.mid(4 * kSlotSize, kSlotSize));
        ContactFile next(book.base.toStdString());
        next.seek(4);
        QCOMPARE(next.read().FIO, std::string("old 4"));
    }
};

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "tst_writejournal.moc"
