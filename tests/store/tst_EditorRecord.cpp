/*
 * Checks that store::ZapisFromValues and store::ValuesFromZapis carry each editor field into its
 * own record field and back. Text is stored as CP1251 with its spaces kept, address lines become
 * one CRLF-joined text, and the birth date becomes a whole day number. A character the code page
 * lacks raises Cp1251Error, and a NaN day number reads back as no date.
 */
#include "BaseFixture.h"
#include "Cp1251.h"
#include "EditorRecord.h"

#include <QTest>

#include <cmath>

class TestEditorRecord : public QObject {
    Q_OBJECT

private slots:
    void fieldsGoToTheirOwnPlaces() {
        editor::EditorValues values;
        // The leading and trailing spaces must survive both ways, so neither direction trims the
        // name.
        values.fio = "  Иванов Иван ";
        values.tel1 = "111";
        values.tel2 = "222";
        values.tel3 = "333";
        values.mail1 = "a@b.ru";
        values.mail2 = "c@d.ru";
        values.mail3 = "e@f.ru";
        values.dataRojd = QDate(1985, 6, 15);
        const contacts::TZapis zapis = store::ZapisFromValues(values);
        QCOMPARE(zapis.FIO, fixture::Cp1251("  Иванов Иван "));
        QCOMPARE(zapis.Tel1, std::string("111"));
        QCOMPARE(zapis.Tel2, std::string("222"));
        QCOMPARE(zapis.Tel3, std::string("333"));
        QCOMPARE(zapis.Mail1, std::string("a@b.ru"));
        QCOMPARE(zapis.Mail2, std::string("c@d.ru"));
        QCOMPARE(zapis.Mail3, std::string("e@f.ru"));
        // 1985-06-15 is stored as the whole number 31213, with no fraction for a time of day.
        QCOMPARE(zapis.DataRojd, 31213.0);

        const editor::EditorValues back = store::ValuesFromZapis(zapis);
        QCOMPARE(back.fio, values.fio);
        QCOMPARE((QStringList{back.tel1, back.tel2, back.tel3}), (QStringList{"111", "222", "333"}));
        QCOMPARE((QStringList{back.mail1, back.mail2, back.mail3}), (QStringList{"a@b.ru", "c@d.ru", "e@f.ru"}));
        QCOMPARE(back.dataRojd, QDate(1985, 6, 15));
    }

    void address_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("readBack");
        // Each row gives the editor's lines, the single text expected in Adr, and the lines read
        // back; blank lines at either end are dropped.
        QTest::newRow("trailing empty line") << QStringList{"Москва", "ул. Ленина, 1", ""} << "Москва\r\nул. Ленина, 1"
                                             << QStringList{"Москва", "ул. Ленина, 1"};
        // The joined text is trimmed as a whole: the blank first line and the leading spaces of "
        // Тверь " go, as does the all-space last line, while the space after Тверь, the empty
        // inner line and the space before дом stay.
        QTest::newRow("blanks around, inner break kept")
            << QStringList{"", "  Тверь ", "", " дом 2", "  "} << "Тверь \r\n\r\n дом 2"
            << QStringList{"Тверь ", "", " дом 2"};
        // No lines store a null text and read back as no lines, not as one empty line.
        QTest::newRow("empty") << QStringList{} << QString() << QStringList{};
    }

    void address() {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        QFETCH(QStringList, readBack);
        editor::EditorValues values;
        values.adrLines = lines;
        const contacts::TZapis zapis = store::ZapisFromValues(values);
        QCOMPARE(zapis.Adr, fixture::Cp1251(stored));
        QCOMPARE(store::ValuesFromZapis(zapis).adrLines, readBack);
    }

    void characterOutsideTheCodePageIsRefused() {
        editor::EditorValues values;
        values.fio = "Smile \U0001F600";
        // An emoji has no CP1251 byte, so the conversion throws Cp1251Error.
        QVERIFY_THROWS_EXCEPTION(contacts::Cp1251Error, store::ZapisFromValues(values));
    }

    void dateNumberThatIsNoDateGivesNullDate() {
        contacts::TZapis zapis;
        // A NaN day number reads back as a null QDate; 36526.75, six in the evening of 2000-01-01,
        // gives just that day.
        zapis.DataRojd = std::nan("");
        QVERIFY(store::ValuesFromZapis(zapis).dataRojd.isNull());
        zapis.DataRojd = 36526.75;
        QCOMPARE(store::ValuesFromZapis(zapis).dataRojd, QDate(2000, 1, 1));
    }
};

QTEST_GUILESS_MAIN(TestEditorRecord)
#include "tst_EditorRecord.moc"
