#include "ContactFile.h"
#include "ProgramFolder.h"
#include "TZapis.h"
#include "WriteJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using contacts::ContactFile;
using contacts::TZapis;

namespace {

constexpr std::int32_t kSlots = 7;
constexpr qint64 kSlotSize = static_cast<qint64>(contacts::kZapisSize);

TZapis Person(const char* name, std::int32_t nomer) {
    TZapis zapis;
    zapis.FIO = name;
    zapis.DataRojd = 31213.0;
    zapis.Tel1 = "+7 495 123-45-67";
    zapis.Nomer = nomer;
    return zapis;
}

QByteArray Bytes(const TZapis& zapis) {
    const auto bytes = contacts::EncodeZapis(zapis);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray OldBook() {
    QByteArray book;
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        book += Bytes(Person(QByteArray("old ").append(QByteArray::number(slot)).constData(), slot));
    }
    return book;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Overwrites part of the book in place (same file, same inode), as the writer's own pwrite would.
void Patch(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A writer process that writes `zapis` into `slot` and dies before it closes the book, as a kill
// after the write would leave it.
void WriteAndDie(const std::string& base, std::int32_t slot, const TZapis& zapis) {
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            ContactFile file(base);
            file.Seek(slot);
            file.Write(zapis);
            _exit(0); // with the book still open: nothing after the write runs
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

enum class Damage { Torn, NotBegun, None, EntryCut, BookReplaced, HalfAppended };

struct Book {
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("Base.dat"));
    QString journal = QString::fromStdString(contacts::WriteJournal::PathFor(base.toStdString()));
    QString Photo(std::int32_t slot) const {
        return QString::fromStdString(contacts::PhotoPath(dir.path().toStdString(), slot));
    }
};

} // namespace

Q_DECLARE_METATYPE(Damage)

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
        const QByteArray old = OldBook();
        WriteAll(book.base, old);
        QVERIFY(QDir(book.dir.path()).mkpath(QStringLiteral("Photos")));
        WriteAll(book.Photo(slot), "picture of the old contact");
        const TZapis written = freed ? contacts::FreeZapis() : Person("new", slot);
        WriteAndDie(book.base.toStdString(), slot, written);
        QVERIFY(QFile::exists(book.journal));

        const qint64 offset = slot * kSlotSize;
        const QByteArray before = old.mid(offset, kSlotSize); // empty for an append
        switch (damage) {
        case Damage::Torn: // the first part of the write went in, the rest did not
            Patch(book.base, offset + kSlotSize / 2, before.mid(kSlotSize / 2));
            break;
        case Damage::NotBegun:
            Patch(book.base, offset, before);
            break;
        case Damage::EntryCut: {
            Patch(book.base, offset, before);
            QByteArray entry = ReadAll(book.journal);
            entry[entry.size() - 1] = static_cast<char>(entry[entry.size() - 1] ^ 0x5A);
            WriteAll(book.journal, entry);
            break;
        }
        case Damage::BookReplaced: { // another copy of the book put in place, another contact in the slot
            QByteArray other = old;
            other.replace(offset, kSlotSize, Bytes(Person("other 5", slot)));
            QVERIFY(QFile::remove(book.base));
            WriteAll(book.base, other);
            break;
        }
        case Damage::HalfAppended:
            QVERIFY(QFile::resize(book.base, old.size() + kSlotSize / 2));
            break;
        case Damage::None:
            break;
        }
        const QByteArray left = ReadAll(book.base);

        {
            ContactFile next(book.base.toStdString());
            next.Close();
        }
        const QByteArray after = ReadAll(book.base);
        if (finished) {
            QCOMPARE(after.size(), qMax(old.size(), offset + kSlotSize));
            QCOMPARE(after.mid(offset, kSlotSize), Bytes(written));
            QCOMPARE(after.left(offset), old.left(offset));
            QCOMPARE(after.mid(offset + kSlotSize), old.mid(offset + kSlotSize));
        } else {
            QCOMPARE(after, left);
        }
        // A freed slot keeps no photo; any other outcome leaves the photo to the store.
        QCOMPARE(QFile::exists(book.Photo(slot)), !(finished && freed));

        // Finished once: a later open finds nothing to do, even when the slot is changed meanwhile.
        Patch(book.base, offset, Bytes(Person("changed since", slot)));
        ContactFile again(book.base.toStdString());
        again.Close();
        QCOMPARE(ReadAll(book.base).mid(offset, kSlotSize), Bytes(Person("changed since", slot)));
    }

    // A writer that is still running owns its entry: an open beside it must not write for it.
    void liveWritersEntryIsLeftAlone() {
        Book book;
        const QByteArray old = OldBook();
        WriteAll(book.base, old);
        ContactFile writer(book.base.toStdString());
        writer.Seek(2);
        writer.Write(Person("new", 2));
        Patch(book.base, 2 * kSlotSize, old.mid(2 * kSlotSize, kSlotSize)); // as if between its two writes
        {
            ContactFile reader(book.base.toStdString());
            reader.Seek(2);
            QCOMPARE(reader.Read().FIO, std::string("old 2"));
            reader.Close();
        }
        writer.Close();
    }

    // A book closed after its write leaves no entry behind to finish.
    void closedWriteLeavesNothingToFinish() {
        Book book;
        const QByteArray old = OldBook();
        WriteAll(book.base, old);
        {
            ContactFile writer(book.base.toStdString());
            writer.Seek(4);
            writer.Write(Person("new", 4));
            writer.Close();
        }
        Patch(book.base, 4 * kSlotSize, old.mid(4 * kSlotSize, kSlotSize));
        ContactFile next(book.base.toStdString());
        next.Seek(4);
        QCOMPARE(next.Read().FIO, std::string("old 4"));
    }
};

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "tst_writejournal.moc"
