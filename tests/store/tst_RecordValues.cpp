/*
 * Tests store::recordFromValues and store::valuesFromRecord, which turn the editor's contact
 * values into a stored ContactRecord and back. Text is converted to CP1251, and a character that
 * cannot be encoded raises a Russian error naming the field's caption. Address lines are joined
 * with CRLF and trimmed as a whole. The birth date is a day number with day 0 at 1899-12-30, and
 * days from 100-01-02 to 9999-12-31 show as a date. Other numbers are kept in keptDataRojd so an
 * untouched save writes the same 8 bytes, and shownCivilDate must pick the same day without QDate.
 */
#include "BookFixture.h"
#include "Cp1251.h"
#include "DateCoding.h"
#include "DateNumber.h"
#include "RecordValues.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Day number of a calendar date through the store's own coding, so rows can name dates instead of
// raw numbers.
double dayNumber(const QDate& date) {
    return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
}

// The raw 8 bytes of a double, so NaN and infinities can be compared exactly; NaN never equals
// itself under ==.
std::uint64_t bits(double number) {
    return std::bit_cast<std::uint64_t>(number);
}

} // namespace

class TestRecordValues : public QObject {
    Q_OBJECT

private slots:
    void fieldsGoToTheirOwnPlaces() {
        store::ContactValues values;
        values.fio = "  Иванов Иван ";
        values.tel1 = "111";
        values.tel2 = "222";
        values.tel3 = "333";
        values.mail1 = "a@b.ru";
        values.mail2 = "c@d.ru";
        values.mail3 = "e@f.ru";
        values.dataRojd = QDate(1985, 6, 15);
        const contacts::ContactRecord record = store::recordFromValues(values);
        QCOMPARE(record.FIO, fixture::cp1251("  Иванов Иван "));
        QCOMPARE(record.Tel1, std::string("111"));
        QCOMPARE(record.Tel2, std::string("222"));
        QCOMPARE(record.Tel3, std::string("333"));
        QCOMPARE(record.Mail1, std::string("a@b.ru"));
        QCOMPARE(record.Mail2, std::string("c@d.ru"));
        QCOMPARE(record.Mail3, std::string("e@f.ru"));
        // 1985-06-15 is day 31213 counted from 1899-12-30.
        QCOMPARE(record.DataRojd, 31213.0);

        const store::ContactValues back = store::valuesFromRecord(record);
        QCOMPARE(back.fio, values.fio);
        QCOMPARE((QStringList{back.tel1, back.tel2, back.tel3}), (QStringList{"111", "222", "333"}));
        QCOMPARE((QStringList{back.mail1, back.mail2, back.mail3}), (QStringList{"a@b.ru", "c@d.ru", "e@f.ru"}));
        QCOMPARE(back.dataRojd, QDate(1985, 6, 15));
    }

    void address_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("readBack");
        QTest::newRow("trailing empty line") << QStringList{"Москва", "ул. Ленина, 1", ""} << "Москва\r\nул. Ленина, 1"
                                             << QStringList{"Москва", "ул. Ленина, 1"};
        // The joined text is trimmed as a whole, so the first kept line loses its leading spaces
        // and the all-space last line disappears, while inner spaces and the inner empty line
        // stay.
        QTest::newRow("blanks around, inner break kept")
            << QStringList{"", "  Тверь ", "", " дом 2", "  "} << "Тверь \r\n\r\n дом 2"
            << QStringList{"Тверь ", "", " дом 2"};
        // No lines store a null text and read back as an empty list.
        QTest::newRow("empty") << QStringList{} << QString() << QStringList{};
    }

    void address() {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        QFETCH(QStringList, readBack);
        store::ContactValues values;
        values.adrLines = lines;
        const contacts::ContactRecord record = store::recordFromValues(values);
        QCOMPARE(record.Adr, fixture::cp1251(stored));
        QCOMPARE(store::valuesFromRecord(record).adrLines, readBack);
    }

    void characterOutsideTheCodePageIsRefused() {
        store::ContactValues values;
        values.fio = "Smile \U0001F600";
        // The emoji has no CP1251 byte, so recordFromValues throws.
        QVERIFY_THROWS_EXCEPTION(contacts::Cp1251Error, store::recordFromValues(values));
    }

    // The refusal speaks Russian and names the field by the caption the user sees, and the character
    // whole, instead of counting code units from 0.
    void refusalNamesTheField_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        const QString emoji = QStringLiteral("\U0001F600");
        const QString tail =
            QStringLiteral("\" содержит символ «") + emoji + QStringLiteral("», который нельзя сохранить!");
        QTest::newRow("name") << 0 << QStringLiteral("Поле \"ФИО") + tail;
        QTest::newRow("second phone") << 1 << QStringLiteral("Поле \"Телефоны") + tail;
        QTest::newRow("third mail") << 2 << QStringLiteral("Поле \"Адреса электронной почты") + tail;
        QTest::newRow("address, second line") << 3 << QStringLiteral("Поле \"Почтовый адрес") + tail;
    }
    void refusalNamesTheField() {
        QFETCH(int, field);
        QFETCH(QString, message);
        store::ContactValues values;
        // The same text goes into one field per row; the phones, the mails and the address lines
        // each share one caption, so the second phone and the third mail are named by their group.
        const QString text = QStringLiteral("дом \U0001F600 1");
        switch (field) {
        case 0:
            values.fio = text;
            break;
        case 1:
            values.tel2 = text;
            break;
        case 2:
            values.mail3 = text;
            break;
        default:
            // The bad character sits on the second address line; the message still names only the
            // field.
            values.adrLines = {QStringLiteral("Москва"), text};
            break;
        }
        try {
            store::recordFromValues(values);
            // Reaching this line means no exception was thrown, which fails the row.
            QFAIL("the text was accepted");
        } catch (const contacts::Cp1251Error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // What the date field gets for a stored number: a date from its first shown day on, otherwise the
    // number kept, with its calendar date when it has one.
    void storedDateInTheField_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QDate>("keptCalendarDate");
        // Each row gives a stored number, the date the field shows (null for none), whether the
        // number is kept, and the kept number's calendar date.
        QTest::newRow("whole day") << 31213.0 << QDate(1985, 6, 15) << false << QDate();
        QTest::newRow("time of day ignored") << 36526.75 << QDate(2000, 1, 1) << false << QDate();
        QTest::newRow("first shown day") << dayNumber(QDate(100, 1, 2)) << QDate(100, 1, 2) << false << QDate();
        QTest::newRow("last day") << dayNumber(QDate(9999, 12, 31)) << QDate(9999, 12, 31) << false << QDate();
        // 100-01-01 has a calendar date but lies below the first shown day, so the field shows
        // nothing and keeps the number.
        QTest::newRow("the field's own lowest day")
            << dayNumber(QDate(100, 1, 1)) << QDate() << true << QDate(100, 1, 1);
        QTest::newRow("year 50") << dayNumber(QDate(50, 6, 15)) << QDate() << true << QDate(50, 6, 15);
        // One day past 9999-12-31 is kept with no calendar date.
        QTest::newRow("after 9999") << dayNumber(QDate(9999, 12, 31)) + 1 << QDate() << true << QDate();
        // NaN and both infinities are kept, with no calendar date.
        QTest::newRow("NaN") << std::nan("") << QDate() << true << QDate();
        QTest::newRow("-inf") << -HUGE_VAL << QDate() << true << QDate();
        QTest::newRow("+inf") << HUGE_VAL << QDate() << true << QDate();
        // Before 1899 a day's fraction counts toward the next day up, as the day is cut toward zero.
        QTest::newRow("noon of the field's own lowest day")
            << dayNumber(QDate(100, 1, 1)) + 0.5 << QDate(100, 1, 2) << false << QDate();
        // dayNumber(100-01-02) - 0.5 is negative and cut toward zero, landing on 100-01-02 rather
        // than 100-01-01.
        QTest::newRow("noon before the first shown day")
            << dayNumber(QDate(100, 1, 2)) - 0.5 << QDate(100, 1, 2) << false << QDate();
        QTest::newRow("year of three digits")
            << dayNumber(QDate(999, 12, 31)) << QDate(999, 12, 31) << false << QDate();
        // Day 0 is 1899-12-30.
        QTest::newRow("day 0") << 0.0 << QDate(1899, 12, 30) << false << QDate();
    }
    void storedDateInTheField() {
        QFETCH(double, stored);
        QFETCH(QDate, date);
        QFETCH(bool, kept);
        QFETCH(QDate, keptCalendarDate);
        contacts::ContactRecord record;
        record.DataRojd = stored;
        const store::ContactValues values = store::valuesFromRecord(record);
        QCOMPARE(values.dataRojd, date);
        // The exports find the same date without a QDate.
        const std::optional<contacts::CivilDate> civil = store::shownCivilDate(stored);
        // shownCivilDate gives the shown date as a plain civil date, or nothing where the field
        // shows none.
        QCOMPARE(civil ? QDate(civil->year, civil->month, civil->day) : QDate(), date);
        QCOMPARE(values.keptDataRojd.has_value(), kept);
        if (kept) {
            QCOMPARE(values.keptDataRojd->calendarDate, keptCalendarDate);
        }
        // Saved again untouched, the 8 bytes are the ones stored, unless a time of day was dropped.
        const double saved = store::recordFromValues(values).DataRojd;
        // A kept number is saved bit for bit; a shown date is saved as its whole day, so 36526.75
        // becomes 36526.
        QCOMPARE(bits(saved), bits(kept ? stored : std::trunc(stored)));
    }

    // A date the user set replaces a kept one; a field without any date stores the no-date number,
    // which reads back as no date.
    void dateToStore() {
        store::ContactValues values;
        // A kept NaN together with a date the user set: the set date wins.
        values.keptDataRojd = store::KeptDate{std::nan(""), QDate()};
        values.dataRojd = QDate(1990, 7, 21);
        QCOMPARE(store::recordFromValues(values).DataRojd, dayNumber(QDate(1990, 7, 21)));

        store::ContactValues none;
        const double stored = store::recordFromValues(none).DataRojd;
        // An empty field stores exactly noDateNumber; reading it back shows no date and keeps the
        // number with no calendar date.
        QCOMPARE(bits(stored), bits(store::noDateNumber()));
        contacts::ContactRecord record;
        record.DataRojd = stored;
        const store::ContactValues back = store::valuesFromRecord(record);
        QVERIFY(back.dataRojd.isNull());
        QVERIFY(back.keptDataRojd.has_value());
        QVERIFY(back.keptDataRojd->calendarDate.isNull());
    }

    void dateNumberThatIsNoDateGivesNullDate() {
        contacts::ContactRecord record;
        record.DataRojd = std::nan("");
        // NaN shows no date; 36526.75 shows 2000-01-01, with its time of day dropped.
        QVERIFY(store::valuesFromRecord(record).dataRojd.isNull());
        record.DataRojd = 36526.75;
        QCOMPARE(store::valuesFromRecord(record).dataRojd, QDate(2000, 1, 1));
    }
};

QTEST_GUILESS_MAIN(TestRecordValues)
#include "tst_RecordValues.moc"
