/*
 * Checks that the birthday tracker picks up contacts imported between two of its scans. A fresh
 * book is scanned once with the fake clock, two vCards are imported straight into its files, and a
 * second scan with the same clock lists the card whose birthday falls on the clock's day. The card
 * without a year stays out.
 */
#include "BirthdayScan.h"
#include "FakeClock.h"
#include "FirstStart.h"
#include "ImportRun.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

// The tracker reads the book at every scan, so contacts imported while it runs are announced at its next
// scan; a birthday without a year, stored as "no date", never is.
class ImportedBirthdaysTest : public QObject {
    Q_OBJECT

private slots:
    void importedBirthdaysAreAnnouncedAtTheNextScan() {
        QTemporaryDir folder;
        const std::string book = folder.path().toStdString();
        contacts::createMissingFiles(book);
        // The clock is fixed on 15 June, the same day and month as the first card's BDAY, so only
        // that card can be announced.
        platform::FakeClock clock(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        QPlainTextEdit before;
        tracker::scanBirthdays(before, book, clock);
        QVERIFY(!before.toPlainText().contains(QStringLiteral("Звёздная")));

        QFile cards(folder.filePath(QStringLiteral("cards.vcf")));
        QVERIFY(cards.open(QIODevice::WriteOnly));
        // In the second card, "--0615" is the vCard 4 form of a month and day with no year, which
        // the book keeps as "no date".
        cards.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Звёздная;Ольга;;;\r\nBDAY:1990-06-15\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Без Года\r\nBDAY:--0615\r\nEND:VCARD\r\n");
        cards.close();
        const interchange::ImportSummary summary =
            interchange::importVCardFiles(book, {cards.fileName()}, nullptr, interchange::ImportHooks{});
        QCOMPARE(summary.added, 2);

        QPlainTextEdit after;
        tracker::scanBirthdays(after, book, clock);
        const QString text = after.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Звёздная Ольга")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Без Года")), qPrintable(text));
    }
};

QTEST_MAIN(ImportedBirthdaysTest)
#include "tst_importedbirthdays.moc"
