/*
 * Sync scenarios, each a function over a SyncBench, listed with a description by syncScenarios()
 * so one driver can run every scenario against any AddressBookServer. A SyncBench ties a program
 * folder to a server. Book edits go through the store functions, Phone writes to the server
 * directly as another client would, and sync() runs davsync::runSync through the ServerTap so a
 * scenario can inject concurrent writes or dropped connections. Most scenarios end with settled(),
 * which checks that one more sync finds nothing left to do.
 */
#include "SyncScenarios.h"

#include "CardContact.h"
#include "ContactStore.h"
#include "ProgramFolder.h"
#include "RecordValues.h"
#include "VCardParser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using davsync::SyncSummary;

namespace {

// Parses the card and maps only its first vCard. A body with no card maps a default-constructed
// one.
store::ContactValues mapped(const QByteArray& card) {
    return interchange::contactFromCard(interchange::parseVCards(card).cards.value(0)).values;
}

// The raw text of every property line of the first card, parameters included, so lines can be
// compared exactly as the server holds them.
QList<QByteArray> linesOf(const QByteArray& card) {
    QList<QByteArray> lines;
    for (const interchange::VCardProperty& property : interchange::parseVCards(card).cards.value(0).properties) {
        lines.append(property.rawLine.toByteArray());
    }
    return lines;
}

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// All tel1 values of the contacts named fio, sorted so that the two copies a conflict leaves
// compare independently of order.
QStringList tels(const QList<store::ContactValues>& contacts, const QString& fio) {
    QStringList found;
    for (const store::ContactValues& values : contacts) {
        if (values.fio == fio) {
            found.append(values.tel1);
        }
    }
    return sorted(found);
}

// Reads through Phone::cards, which goes to the server and not the tap, so checking the server
// never counts as a sync call or triggers beforeCall.
QList<store::ContactValues> serverContacts(SyncBench& bench) {
    QList<store::ContactValues> contacts;
    for (const QByteArray& card : bench.phone.cards()) {
        contacts.append(mapped(card));
    }
    return contacts;
}

// The summary's counters, with the conflicts and skipped lists reduced to their sizes, so one
// comparison covers all eight.
struct Counts {
    int addedHere, changedHere, deletedHere, addedThere, changedThere, deletedThere, conflicts, skipped;
};

Counts counts(const SyncSummary& summary) {
    return {summary.addedHere,
            summary.changedHere,
            summary.deletedHere,
            summary.addedThere,
            summary.changedThere,
            summary.deletedThere,
            static_cast<int>(summary.conflicts.size()),
            static_cast<int>(summary.skipped.size())};
}

bool operator==(const Counts& a, const Counts& b) {
    return std::tie(a.addedHere, a.changedHere, a.deletedHere, a.addedThere, a.changedThere, a.deletedThere,
                    a.conflicts, a.skipped) == std::tie(b.addedHere, b.changedHere, b.deletedHere, b.addedThere,
                                                        b.changedThere, b.deletedThere, b.conflicts, b.skipped);
}

// Fails first on a non-empty failure, showing its text, and then compares the eight counts in
// Counts' field order: three here, three there, conflicts, skipped. On a mismatch, the summary's
// own text is printed.
#define CHECK_COUNTS(summary, ...)                                                                                     \
    do {                                                                                                               \
        const SyncSummary& checked = (summary);                                                                        \
        QVERIFY2(checked.failure.isEmpty(), qPrintable(checked.failure));                                              \
        QVERIFY2(counts(checked) == (Counts{__VA_ARGS__}), qPrintable(checked.text()));                                \
    } while (false)

// A sync with nothing to do changes nothing on either side.
void settled(SyncBench& bench) {
    // The server is compared card by card, href and body, but the book only by its size.
    const QList<store::ContactValues> before = bench.book();
    const QMap<QString, QByteArray> cards = bench.phone.cards();
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 0, 0, 0, 0);
    QCOMPARE(bench.phone.cards(), cards);
    QCOMPARE(bench.book().size(), before.size());
}

void sameOnBothSides(SyncBench& bench, const QStringList& names) {
    // Both lists are sorted, so the expected names may be given in any order.
    QCOMPARE(bench.bookNames(), sorted(names));
    QCOMPARE(bench.serverNames(), sorted(names));
}

void threeHere(SyncBench& bench) {
    // Three contacts with different fields filled: the first has every field, the second only a
    // phone, the third only a mail.
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01", "andrey@example.org", QDate(1970, 1, 2)));
    bench.add(contact("Борисова Белла", "+7 901 000-00-02"));
    bench.add(contact("Васильев Василий", {}, "vasya@example.org"));
}

void bookIntoEmptyCollection(SyncBench& bench) {
    threeHere(bench);
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 3, 0, 0, 0, 0);
    sameOnBothSides(bench, {"Андреев Андрей", "Борисова Белла", "Васильев Василий"});
    // hrefOf finds the card by its mapped name. An empty href makes value() return an empty card,
    // and the checks below then fail.
    const store::ContactValues andrey = mapped(bench.phone.cards().value(bench.phone.hrefOf("Андреев Андрей")));
    QCOMPARE(andrey.tel1, QStringLiteral("+7 901 000-00-01"));
    QCOMPARE(andrey.mail1, QStringLiteral("andrey@example.org"));
    QCOMPARE(andrey.dataRojd, QDate(1970, 1, 2));
    settled(bench);
}

void collectionIntoEmptyBook(SyncBench& bench) {
    // The address escapes its comma as "\,". The book must read it unescaped and drop the empty
    // components, leaving street then city.
    bench.phone.add("p1", "Щукина", "Ёлка",
                    {"TEL;TYPE=CELL:+7 902 111-11-11", "EMAIL:elka@example.org", "BDAY:1991-02-03",
                     "ADR;TYPE=HOME:;;ул. Ленина\\, д. 5;Москва;;;"});
    bench.phone.add("p2", "Юрьев", "Юрий", {"TEL:+7 902 222-22-22"});
    bench.phone.add("p3", "Яковлева", "Яна");
    CHECK_COUNTS(bench.sync(), 3, 0, 0, 0, 0, 0, 0, 0);
    sameOnBothSides(bench, {"Щукина Ёлка", "Юрьев Юрий", "Яковлева Яна"});
    const QList<store::ContactValues> book = bench.book();
    const auto elka = std::find_if(book.begin(), book.end(), [](const auto& c) { return c.fio == "Щукина Ёлка"; });
    QVERIFY(elka != book.end());
    QCOMPARE(elka->tel1, QStringLiteral("+7 902 111-11-11"));
    QCOMPARE(elka->mail1, QStringLiteral("elka@example.org"));
    QCOMPARE(elka->dataRojd, QDate(1991, 2, 3));
    QCOMPARE(elka->adrLines, (QStringList{"ул. Ленина, д. 5", "Москва"}));
    settled(bench);
}

void firstSyncLinksSharedContacts(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.add(contact("Борисова Белла"));
    // This card has the same name and number as the book's Андреев, so the first sync counts one
    // add on each side instead of two.
    bench.phone.add("p1", "Андреев", "Андрей", {"TEL:+7 901 000-00-01"});
    bench.phone.add("p2", "Васильев", "Василий");
    QList<std::pair<int, int>> progress;
    davsync::SyncHooks hooks;
    hooks.progress = [&](int done, int total) { progress.append({done, total}); };
    CHECK_COUNTS(bench.sync(hooks), 1, 0, 0, 1, 0, 0, 0, 0);
    // Two cards new there, two contacts new here, one pair of them the same contact: three steps, the
    // total known exactly once the pair is found.
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last(), (std::pair<int, int>{3, 3}));
    for (int i = 0; i < progress.size(); ++i) {
        QCOMPARE(progress[i].first, i + 1);
        QVERIFY(progress[i].first <= progress[i].second);
    }
    sameOnBothSides(bench, {"Андреев Андрей", "Борисова Белла", "Васильев Василий"});
    settled(bench);
}

void changesHereReachTheServer(SyncBench& bench) {
    threeHere(bench);
    bench.sync();
    // The href is taken before the deletion, so the check below can tell that this very card is
    // gone.
    const QString borisova = bench.phone.hrefOf("Борисова Белла");
    bench.add(contact("Григорьев Глеб", "+7 903 333-33-33"));
    bench.edit("Андреев Андрей", [](store::ContactValues& c) { c.tel1 = "+7 901 999-99-99"; });
    bench.remove("Борисова Белла");
    // One add, one change and one delete, all on the server side, with nothing changed here.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 1, 1, 1, 0, 0);
    sameOnBothSides(bench, {"Андреев Андрей", "Васильев Василий", "Григорьев Глеб"});
    QVERIFY(!bench.phone.cards().contains(borisova));
    QCOMPARE(tels(serverContacts(bench), "Андреев Андрей"), QStringList{"+7 901 999-99-99"});
    settled(bench);
}

void changesThereReachTheBook(SyncBench& bench) {
    threeHere(bench);
    bench.sync();
    bench.phone.add("p4", "Григорьев", "Глеб", {"TEL:+7 903 333-33-33"});
    const QString andrey = bench.phone.hrefOf("Андреев Андрей");
    // The existing TEL line is swapped for a typed one, which the book must still read as tel1.
    bench.phone.replace(andrey, withLine(bench.phone.cards().value(andrey), "TEL", "TEL;TYPE=CELL:+7 901 555-55-55"));
    bench.phone.remove(bench.phone.hrefOf("Борисова Белла"));
    CHECK_COUNTS(bench.sync(), 1, 1, 1, 0, 0, 0, 0, 0);
    sameOnBothSides(bench, {"Андреев Андрей", "Васильев Василий", "Григорьев Глеб"});
    QCOMPARE(tels(bench.book(), "Андреев Андрей"), QStringList{"+7 901 555-55-55"});
    settled(bench);
}

void changedOnBothSides(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.sync();
    bench.edit("Андреев Андрей", [](store::ContactValues& c) { c.tel1 = "+7 901 000-00-02"; });
    const QString href = bench.phone.hrefOf("Андреев Андрей");
    bench.phone.replace(href, withLine(bench.phone.cards().value(href), "TEL", "TEL:+7 901 000-00-03"));
    // Only a conflict is counted. Afterwards each side holds one Андреев per version, as the tels
    // checks below show.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 0, 0, 1, 0);
    const QStringList both{"+7 901 000-00-02", "+7 901 000-00-03"};
    QCOMPARE(tels(bench.book(), "Андреев Андрей"), both);
    QCOMPARE(tels(serverContacts(bench), "Андреев Андрей"), both);
    settled(bench);
}

void deletedHereChangedThere(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.sync();
    bench.remove("Андреев Андрей");
    const QString href = bench.phone.hrefOf("Андреев Андрей");
    bench.phone.replace(href, withLine(bench.phone.cards().value(href), "TEL", "TEL:+7 901 000-00-03"));
    // The deletion here loses to the phone's edit: one conflict, and the phone's number returns to
    // the book.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 0, 0, 1, 0);
    QCOMPARE(tels(bench.book(), "Андреев Андрей"), QStringList{"+7 901 000-00-03"});
    sameOnBothSides(bench, {"Андреев Андрей"});
    settled(bench);
}

void deletedThereChangedHere(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.sync();
    bench.phone.remove(bench.phone.hrefOf("Андреев Андрей"));
    bench.edit("Андреев Андрей", [](store::ContactValues& c) { c.tel1 = "+7 901 000-00-02"; });
    // Our edit beats the phone's deletion. It goes up again as a new card, counted as an add there
    // alongside the conflict.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 1, 0, 0, 1, 0);
    QCOMPARE(tels(serverContacts(bench), "Андреев Андрей"), QStringList{"+7 901 000-00-02"});
    sameOnBothSides(bench, {"Андреев Андрей"});
    settled(bench);
}

void unmappedPropertiesSurvive(SyncBench& bench) {
    // Properties the book has no field for, four typed TELs and a grouped item, all of which must
    // come back line for line after our edit.
    const QList<QByteArray> extra{
        "ORG:ООО \"Ромашка\";Отдел продаж",        "NOTE:Заметка\\, длинная: " + QByteArray(60, 'x'),
        "TEL;TYPE=CELL:+7 904 000-00-01",          "TEL;TYPE=WORK:+7 904 000-00-02",
        "TEL;TYPE=HOME:+7 904 000-00-03",          "TEL;TYPE=FAX:+7 904 000-00-04",
        "item1.EMAIL;TYPE=INTERNET:d@example.org", "item1.X-ABLabel:Личная",
        "X-CUSTOM;X-PARAM=\"a:b\":значение",       "CATEGORIES:Друзья,Работа"};
    const QString href = bench.phone.add("rich-1", "Дмитриев", "Дмитрий", extra);
    const QList<QByteArray> before = linesOf(bench.phone.cards().value(href));
    bench.sync();
    bench.edit("Дмитриев Дмитрий", [](store::ContactValues& c) { c.tel2 = "+7 904 999-99-99"; });
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 1, 0, 0, 0);
    const QList<QByteArray> after = linesOf(bench.phone.cards().value(href));
    for (const QByteArray& line : before) {
        // Only the WORK number may differ, because the edit of tel2 rewrites that very line.
        if (line != "TEL;TYPE=WORK:+7 904 000-00-02") {
            QVERIFY2(after.contains(line), line.constData());
        }
    }
    QVERIFY(after.contains("TEL;TYPE=WORK:+7 904 999-99-99"));
    // Equal line counts, together with the contains checks, rule out added or duplicated lines as
    // well as lost ones.
    QCOMPARE(after.size(), before.size());
    settled(bench);
}

void cyrillicGoesUpInUtf8(SyncBench& bench) {
    store::ContactValues values = contact("Щукина Ёлка Эдуардовна", "+7 905 000-00-00", "ёлка@пример.рф");
    values.adrLines = QStringList{"ул. Строителей, д. 25, кв. 12", "Москва"};
    bench.add(values);
    bench.sync();
    // The raw bytes are checked, so a card sent in another encoding fails here even if it would
    // map back correctly.
    const QByteArray card = bench.phone.cards().value(bench.phone.hrefOf(values.fio));
    QVERIFY(card.contains(QStringLiteral("FN:Щукина Ёлка Эдуардовна\r\n").toUtf8()));
    QVERIFY(card.contains(QStringLiteral("N:Щукина;Ёлка;Эдуардовна;;\r\n").toUtf8()));
    const store::ContactValues back = mapped(card);
    QCOMPARE(back.mail1, values.mail1);
    QCOMPARE(back.adrLines, values.adrLines);
}

void cardsTheBookCannotStore(SyncBench& bench) {
    const QString chinese = bench.phone.add("cn-1", "王", "小明", {"TEL:+86 10 0000 0000"});
    const QString longMail =
        bench.phone.add("long-1", "Длинный", "Денис", {"EMAIL:" + QByteArray(300, 'd') + "@example.org", "TEL:+7 1"});
    const QMap<QString, QByteArray> before = bench.phone.cards();
    const SyncSummary summary = bench.sync();
    // Two skipped and one added: 王 is not stored at all, while Денис is stored with his over-long
    // mail dropped.
    CHECK_COUNTS(summary, 1, 0, 0, 0, 0, 0, 0, 2);
    QVERIFY(!summary.everythingDone());
    QVERIFY(summary.text().contains(QStringLiteral("王")));
    QCOMPARE(bench.bookNames(), QStringList{"Длинный Денис"});
    QCOMPARE(bench.book().value(0).mail1, QString());
    QCOMPARE(bench.phone.cards(), before); // untouched, ETags and all
    // After our edit, the upload must keep the mail the book could not hold and add our new
    // number, while the Chinese card stays exactly as it was.
    bench.edit("Длинный Денис", [](store::ContactValues& c) { c.tel1 = "+7 2"; });
    bench.sync();
    const QList<QByteArray> after = linesOf(bench.phone.cards().value(longMail));
    QVERIFY(after.contains("EMAIL:" + QByteArray(300, 'd') + "@example.org"));
    QVERIFY(after.contains("TEL:+7 2"));
    QCOMPARE(bench.phone.cards().value(chinese), before.value(chinese));
}

void slotFreedAndReused(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.add(contact("Борисова Белла"));
    bench.sync();
    const QString andrey = bench.phone.hrefOf("Андреев Андрей");
    bench.remove("Андреев Андрей");
    // add returns the slot. A result of 0 shows the new contact took the deleted one's slot, yet
    // the sync must treat it as new: the old card is deleted and a new one added.
    QCOMPARE(bench.add(contact("Андреев Андрей", "+7 901 000-00-09")), 0); // the same slot, another contact
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 1, 0, 1, 0, 0);
    QVERIFY(!bench.phone.cards().contains(andrey));
    QCOMPARE(tels(serverContacts(bench), "Андреев Андрей"), QStringList{"+7 901 000-00-09"});
    sameOnBothSides(bench, {"Андреев Андрей", "Борисова Белла"});
    settled(bench);
}

void preconditionFailedOnUpload(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.sync();
    bench.edit("Андреев Андрей", [](store::ContactValues& c) { c.tel1 = "+7 901 000-00-02"; });
    const QString href = bench.phone.hrefOf("Андреев Андрей");
    // The phone writes the card between our look at the collection and our upload.
    bench.tap.beforeCall = [&](const char* call) {
        if (QByteArray(call) == "put") {
            bench.tap.beforeCall = nullptr;
            bench.phone.replace(href, withLine(bench.phone.cards().value(href), "TEL", "TEL:+7 901 000-00-03"));
        }
    };
    // The upload then meets a card that changed since the listing: one conflict, and both versions
    // end up on each side.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 0, 0, 1, 0);
    const QStringList both{"+7 901 000-00-02", "+7 901 000-00-03"};
    QCOMPARE(tels(bench.book(), "Андреев Андрей"), both);
    QCOMPARE(tels(serverContacts(bench), "Андреев Андрей"), both);
    settled(bench);
}

void preconditionFailedOnDelete(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"));
    bench.sync();
    bench.remove("Андреев Андрей");
    const QString href = bench.phone.hrefOf("Андреев Андрей");
    // The same interception before the delete; here the phone's edit must win, so the contact
    // comes back to the book.
    bench.tap.beforeCall = [&](const char* call) {
        if (QByteArray(call) == "remove") {
            bench.tap.beforeCall = nullptr;
            bench.phone.replace(href, withLine(bench.phone.cards().value(href), "TEL", "TEL:+7 901 000-00-03"));
        }
    };
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 0, 0, 1, 0);
    QCOMPARE(tels(bench.book(), "Андреев Андрей"), QStringList{"+7 901 000-00-03"});
    sameOnBothSides(bench, {"Андреев Андрей"});
    settled(bench);
}

} // namespace

// After a first sync, makes changes of every kind on both sides and returns the names both sides
// must show once fully synced. Андреев, linked in the first sync and then deleted on the phone, is
// left out, and so is Васильев, deleted here.
QStringList changesOnBothSides(SyncBench& bench) {
    threeHere(bench);
    bench.add(contact("Евдокимов Евгений", "+7 906 000-00-01"));
    bench.phone.add("p1", "Юрьев", "Юрий", {"TEL:+7 902 222-22-22"});
    bench.phone.add("p2", "Андреев", "Андрей", {"TEL:+7 901 000-00-01", "EMAIL:andrey@example.org", "BDAY:1970-01-02"});
    // The first sync links the phone's Андреев with ours and copies the rest each way, so every
    // later change is made against a synced state.
    bench.sync();
    bench.add(contact("Григорьев Глеб", "+7 903 333-33-33"));
    bench.add(contact("Демидова Дарья"));
    bench.edit("Борисова Белла", [](store::ContactValues& c) { c.tel1 = "+7 901 000-00-22"; });
    bench.remove("Васильев Василий");
    bench.phone.add("p3", "Яковлева", "Яна");
    const QString yuri = bench.phone.hrefOf("Юрьев Юрий");
    bench.phone.replace(yuri, withLine(bench.phone.cards().value(yuri), "TEL", "TEL:+7 902 000-00-99"));
    bench.phone.remove(bench.phone.hrefOf("Андреев Андрей"));
    // Deleted here while the phone changed it: it comes back.
    bench.remove("Евдокимов Евгений");
    const QString evgeny = bench.phone.hrefOf("Евдокимов Евгений");
    bench.phone.replace(evgeny, withLine(bench.phone.cards().value(evgeny), "TEL", "TEL:+7 906 000-00-02"));
    return {"Борисова Белла", "Григорьев Глеб", "Демидова Дарья", "Евдокимов Евгений", "Юрьев Юрий", "Яковлева Яна"};
}

namespace {

void serverDropsMidway(SyncBench& bench) {
    const QStringList expected = changesOnBothSides(bench);
    // Each attempt gets one call further before the connection drops, until a sync runs to its end.
    int attempts = 0;
    // allowed grows by one per attempt and calls is reset each time, so each run fails one call
    // later than the last while the work of earlier runs stays. The loop stops at the first run
    // without a failure, and allowed < 100 bounds it.
    for (int allowed = 1;; ++allowed) {
        bench.tap.calls = 0;
        bench.tap.failAfterCalls = allowed;
        const SyncSummary summary = bench.sync();
        ++attempts;
        if (summary.failure.isEmpty()) {
            break;
        }
        QCOMPARE(summary.failure, QStringLiteral("Связь с сервером прервалась."));
        QVERIFY(allowed < 100);
    }
    bench.tap.failAfterCalls.reset();
    // More than three attempts shows the drop struck the sync at several points, not only at its
    // first call.
    QVERIFY(attempts > 3);
    sameOnBothSides(bench, expected);
    QCOMPARE(tels(bench.book(), "Юрьев Юрий"), QStringList{"+7 902 000-00-99"});
    QCOMPARE(tels(serverContacts(bench), "Борисова Белла"), QStringList{"+7 901 000-00-22"});
    settled(bench);
}

void killedAfterEveryWrite(SyncBench& bench) {
    const QStringList expected = changesOnBothSides(bench);
    // A kill right before the side file is saved, at every step: the run's writes to the book and the
    // server stand, the side file is as it was before the sync.
    QFile ledger(bench.ledgerPath());
    // The side file must already exist here, written by the first sync inside changesOnBothSides.
    QVERIFY(ledger.open(QIODevice::ReadOnly));
    const QByteArray before = ledger.readAll();
    ledger.close();
    bench.sync();
    // Writing the saved bytes back leaves the book and server changed but the side file stale; the
    // next run must reconcile them without a failure.
    QVERIFY(ledger.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ledger.write(before);
    ledger.close();
    const SyncSummary resumed = bench.sync();
    QVERIFY2(resumed.failure.isEmpty(), qPrintable(resumed.failure));
    sameOnBothSides(bench, expected);
    settled(bench);
}

void cancelledThenFinished(SyncBench& bench) {
    const QStringList expected = changesOnBothSides(bench);
    int steps = 0;
    davsync::SyncHooks hooks;
    hooks.progress = [&](int, int) { ++steps; };
    // Cancellation is requested once two progress steps have run. steps being exactly 2 afterwards
    // shows that the sync checks between steps and stops before a third.
    hooks.cancelRequested = [&] { return steps >= 2; };
    const SyncSummary cancelled = bench.sync(hooks);
    QVERIFY(cancelled.cancelled);
    QVERIFY(!cancelled.everythingDone());
    QCOMPARE(steps, 2);
    QVERIFY(cancelled.text().contains(QStringLiteral("прервана")));
    // At least one side must still differ from the goal, which shows the cancel left work undone.
    QVERIFY(bench.bookNames() != sorted(expected) || bench.serverNames() != sorted(expected));
    QVERIFY(bench.sync().everythingDone());
    sameOnBothSides(bench, expected);
    settled(bench);
}

QImage picture(int width, int height, Qt::GlobalColor color) {
    // A solid-colour RGB32 image of the given size.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Base64-decodes the value of the first card's first PHOTO property; empty when it has none.
QByteArray cardPhoto(const QByteArray& card) {
    for (const interchange::VCardProperty& property : interchange::parseVCards(card).cards.value(0).properties) {
        if (property.name == "PHOTO") {
            return QByteArray::fromBase64(property.rawValue.toByteArray());
        }
    }
    return {};
}

void photosBothWays(SyncBench& bench) {
    bench.add(contact("Андреев Андрей", "+7 901 000-00-01"), picture(120, 90, Qt::darkGreen));
    const QByteArray stored = bench.photoFile("Андреев Андрей");
    // FF D8 FF is the JPEG start marker; add hands the image to the store as a Jpeg picture.
    QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture(240, 180, Qt::darkBlue).save(&png, "PNG");
    const QString boris =
        bench.phone.add("p-photo", "Борисов", "Борис", {"PHOTO;ENCODING=b;TYPE=PNG:" + png.data().toBase64()});
    CHECK_COUNTS(bench.sync(), 1, 0, 0, 1, 0, 0, 0, 0);
    const QString andrey = bench.phone.hrefOf("Андреев Андрей");
    QCOMPARE(cardPhoto(bench.phone.cards().value(andrey)), stored); // our JPEG goes up as it is stored
    QCOMPARE(QImage::fromData(bench.photoFile("Борисов Борис")).size(), QSize(120, 90)); // fitted as in the editor
    // A phone's edit of another field brings our own photo back: its file is not written again.
    bench.phone.replace(andrey, withLine(bench.phone.cards().value(andrey), "TEL", "TEL:+7 901 000-00-02"));
    // Our edit of another field leaves the phone's picture on its card.
    const QByteArray borisPicture = cardPhoto(bench.phone.cards().value(boris));
    bench.edit("Борисов Борис", [](store::ContactValues& c) { c.tel1 = "+7 2"; });
    // One change each way: Андреев's number from the phone, Борисов's from here.
    CHECK_COUNTS(bench.sync(), 0, 1, 0, 0, 1, 0, 0, 0);
    QCOMPARE(bench.photoFile("Андреев Андрей"), stored);
    QCOMPARE(cardPhoto(bench.phone.cards().value(boris)), borisPicture);
    // A photo changed here replaces the card's.
    bench.setPhoto("Андреев Андрей", picture(120, 90, Qt::red));
    // Only the photo changed here, so only the card is counted as changed there.
    CHECK_COUNTS(bench.sync(), 0, 0, 0, 0, 1, 0, 0, 0);
    QCOMPARE(cardPhoto(bench.phone.cards().value(andrey)), bench.photoFile("Андреев Андрей"));
    QVERIFY(bench.photoFile("Андреев Андрей") != stored);
    settled(bench);
}

} // namespace

QString Phone::add(const QString& uid, const QString& family, const QString& given, const QList<QByteArray>& lines) {
    // The phone writes to the server itself, never through the tap.
    return addCard(uid, phoneCard(uid, family, given, lines));
}

QString Phone::addCard(const QString& uid, const QByteArray& card) {
    // The href is the server's choice for the uid; it is returned so the scenario can address the
    // card later.
    const QString href = server_.hrefForUid(uid);
    server_.put(href, card, {});
    return href;
}

void Phone::replace(const QString& href, const QByteArray& card) {
    // Finds the card's current ETag in a full listing (an empty sync token) and passes it as
    // ifMatch. An unknown href fails the test.
    for (const davsync::RemoteEntry& entry : server_.changesSince({}).changed) {
        if (entry.href == href) {
            server_.put(href, card, entry.etag);
            return;
        }
    }
    QFAIL(qPrintable("no card at " + href));
}

void Phone::remove(const QString& href) {
    for (const davsync::RemoteEntry& entry : server_.changesSince({}).changed) {
        if (entry.href == href) {
            server_.remove(href, entry.etag);
            return;
        }
    }
    QFAIL(qPrintable("no card at " + href));
}

QMap<QString, QByteArray> Phone::cards() {
    // Lists every href and then fetches all of them in one call.
    QStringList hrefs;
    for (const davsync::RemoteEntry& entry : server_.changesSince({}).changed) {
        hrefs.append(entry.href);
    }
    QMap<QString, QByteArray> cards;
    for (const davsync::RemoteCard& card : server_.fetch(hrefs)) {
        cards.insert(card.href, card.body);
    }
    return cards;
}

QString Phone::hrefOf(const QString& fio) {
    QStringList found;
    const QMap<QString, QByteArray> all = cards();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (mapped(it.value()).fio == fio) {
            found.append(it.key());
        }
    }
    // Empty when no card, or more than one card, maps to that name, so a conflict's duplicates
    // yield no href.
    return found.size() == 1 ? found.first() : QString();
}

// N puts the family name first and FN the given name first; ("Щукина", "Ёлка") gives
// "N:Щукина;Ёлка;;;" and "FN:Ёлка Щукина". Each extra line is appended verbatim with CRLF.
QByteArray phoneCard(const QString& uid, const QString& family, const QString& given, const QList<QByteArray>& lines) {
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Test Phone//RU\r\n";
    card += "UID:" + uid.toUtf8() + "\r\n";
    card += "N:" + family.toUtf8() + ';' + given.toUtf8() + ";;;\r\n";
    card += "FN:" + given.toUtf8() + ' ' + family.toUtf8() + "\r\n";
    for (const QByteArray& line : lines) {
        card += line + "\r\n";
    }
    return card + "END:VCARD\r\n";
}

// Splits on LF, so each line keeps its CR. The first line of the property, matched by its name
// followed by ':' or ';', becomes the new line, and later ones are cleared. removeAll also drops
// the empty piece after the final LF, which the join restores. With no match, the line goes in
// before END:VCARD.
QByteArray withLine(const QByteArray& card, const QByteArray& property, const QByteArray& line) {
    QList<QByteArray> lines = card.split('\n');
    bool replaced = false;
    for (QByteArray& each : lines) {
        if (each.startsWith(property + ':') || each.startsWith(property + ';')) {
            if (!replaced) {
                each = line + '\r';
                replaced = true;
            } else {
                each.clear();
            }
        }
    }
    lines.removeAll(QByteArray());
    QByteArray text = lines.join('\n') + '\n';
    if (!replaced) {
        text.replace("END:VCARD", line + "\r\nEND:VCARD");
    }
    return text;
}

SyncBench::SyncBench(const QString& folder, davsync::AddressBookServer& server)
    : tap(server), phone(server), folder_(folder) {
    // Makes the Photos folder and an empty Base.dat when none exists, leaving an existing base
    // untouched.
    QDir().mkpath(folder + "/Photos");
    QFile base(folder + "/Base.dat");
    if (!base.exists() && base.open(QIODevice::WriteOnly)) {
        base.close();
    }
}

davsync::SyncSummary SyncBench::sync(davsync::SyncHooks hooks) {
    // Runs through the tap, so beforeCall and failAfterCalls apply to the sync's own calls.
    return davsync::runSync(folder(), tap, hooks);
}

namespace {

// A null image means no photo; any other image is handed over as a Jpeg picture.
std::optional<picture::Picture> jpegPhoto(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    return picture::Picture{picture::PictureKind::Jpeg, image};
}

} // namespace

std::int32_t SyncBench::add(const store::ContactValues& values, const QImage& photo) {
    // Returns the slot the store gave the new contact; the callback's slot argument is ignored.
    return store::addContact(folder(), store::recordFromValues(values), jpegPhoto(photo), [](std::int32_t) {});
}

namespace {

std::optional<store::ListedRecord> listed(const std::string& folder, const QString& fio) {
    // Walks the whole list and keeps the last record with that name, or nothing.
    std::optional<store::ListedRecord> found;
    store::loadList(
        folder, [](std::size_t) {}, [](int) {},
        [&](store::ListedRecord record) {
            if (store::fromBytes(record.fio) == fio) {
                found = record;
            }
        });
    return found;
}

} // namespace

void SyncBench::edit(const QString& fio, const std::function<void(store::ContactValues&)>& change) {
    const std::optional<store::ListedRecord> shown = listed(folder(), fio);
    // QVERIFY returns from this void function on failure, so a name not in the book never reaches
    // readContact.
    QVERIFY(shown);
    store::ContactValues values = store::readContact(folder(), shown->slot)->values;
    change(values);
    QVERIFY(store::updateContact(folder(), *shown, store::recordFromValues(values), std::nullopt, false, [] {}));
}

void SyncBench::setPhoto(const QString& fio, const QImage& photo) {
    const std::optional<store::ListedRecord> shown = listed(folder(), fio);
    QVERIFY(shown);
    const store::ContactValues values = store::readContact(folder(), shown->slot)->values;
    QVERIFY(store::updateContact(folder(), *shown, store::recordFromValues(values), jpegPhoto(photo), true, [] {}));
}

QByteArray SyncBench::photoFile(const QString& fio) {
    const std::optional<store::ListedRecord> shown = listed(folder(), fio);
    // A name not in the book uses slot -1. An unreadable file gives an empty array.
    QFile file(QString::fromStdString(contacts::photoPath(folder(), shown ? shown->slot : -1)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SyncBench::remove(const QString& fio) {
    const std::optional<store::ListedRecord> shown = listed(folder(), fio);
    QVERIFY(shown);
    QVERIFY(store::deleteContact(folder(), *shown, [] {}));
}

QList<store::ContactValues> SyncBench::book() {
    QList<store::ContactValues> contacts;
    // Reads every listed record back in full, in the order loadList reports them.
    store::loadList(
        folder(), [](std::size_t) {}, [](int) {},
        [&](store::ListedRecord record) { contacts.append(store::readContact(folder(), record.slot)->values); });
    return contacts;
}

QStringList SyncBench::bookNames() {
    QStringList names;
    for (const store::ContactValues& values : book()) {
        names.append(values.fio);
    }
    return sorted(names);
}

QStringList SyncBench::serverNames() {
    QStringList names;
    for (const store::ContactValues& values : serverContacts(*this)) {
        names.append(values.fio);
    }
    return sorted(names);
}

QString SyncBench::ledgerPath() const {
    // The side file that killedAfterEveryWrite saves and restores.
    return folder_ + "/Sync.json";
}

store::ContactValues contact(const QString& fio, const QString& tel1, const QString& mail1, const QDate& birthday) {
    // Fills only the name, the first phone, the first mail and the birthday; every other field
    // keeps its default.
    store::ContactValues values;
    values.fio = fio;
    values.tel1 = tel1;
    values.mail1 = mail1;
    values.dataRojd = birthday;
    return values;
}

const QList<SyncScenario>& syncScenarios() {
    // Each entry pairs a description with its scenario function. The function-local static is
    // built once, on first call.
    static const QList<SyncScenario> scenarios{
        {"first sync: the book into an empty collection", bookIntoEmptyCollection},
        {"first sync: the collection into an empty book", collectionIntoEmptyBook},
        {"first sync links the contacts both sides have", firstSyncLinksSharedContacts},
        {"adds, edits and deletes here reach the server", changesHereReachTheServer},
        {"adds, edits and deletes on the phone reach the book", changesThereReachTheBook},
        {"changed on both sides: both versions kept", changedOnBothSides},
        {"deleted here, changed on the phone: the phone's version comes back", deletedHereChangedThere},
        {"deleted on the phone, changed here: ours goes up again", deletedThereChangedHere},
        {"properties the book does not map survive our edit", unmappedPropertiesSurvive},
        {"a Cyrillic contact goes up in UTF-8", cyrillicGoesUpInUtf8},
        {"cards the book cannot store stay on the server untouched", cardsTheBookCannotStore},
        {"a slot freed and reused is another contact", slotFreedAndReused},
        {"412 on an upload: both versions kept", preconditionFailedOnUpload},
        {"412 on a delete: the phone's version comes back", preconditionFailedOnDelete},
        {"the connection dropping at every call, then a sync to the end", serverDropsMidway},
        {"killed before the side file is saved, then a sync", killedAfterEveryWrite},
        {"cancelled between steps, then a sync to the end", cancelledThenFinished},
        {"photos both ways, each rewritten only when it changed", photosBothWays},
    };
    return scenarios;
}
