#include "ContactListModel.h"
#include "Cp1251.h"

#include <QTest>

namespace {

std::string Bytes(const QString& text) {
    return contacts::ToCp1251(text.toStdU16String());
}

QStringList Captions(const mainwindow::ContactListModel& model) {
    QStringList captions;
    for (int row = 0; row < model.Count(); ++row) {
        captions.append(model.At(row).caption);
    }
    return captions;
}

} // namespace

class TestContactList : public QObject {
    Q_OBJECT

private slots:
    void order_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("alphabet, not code order") << QStringList{"Яковлев", "Ёлкин", "Абрамов", "Жуков"}
                                                  << QStringList{"Абрамов", "Ёлкин", "Жуков", "Яковлев"};
        QTest::newRow("case only breaks ties") << QStringList{"Иванов", "ивушкин", "иванов", "Ивашов"}
                                               << QStringList{"иванов", "Иванов", "Ивашов", "ивушкин"};
        QTest::newRow("Ё sorts with Е") << QStringList{"Ежов", "Ёж", "Едкин"} << QStringList{"Едкин", "Ёж", "Ежов"};
        QTest::newRow("Latin before Cyrillic")
            << QStringList{"Борис", "Anna", "борис"} << QStringList{"Anna", "борис", "Борис"};
        QTest::newRow("shorter name first")
            << QStringList{"Петров Пётр", "Петров"} << QStringList{"Петров", "Петров Пётр"};
        // Keys that agree far beyond their first 32 bytes, as whole families in a book do.
        QTest::newRow("long names that differ late")
            << QStringList{"Александрова Анастасия Владиславовна", "Александрова Анастасия Владимировна",
                           "Александрова Анастасия Владимировна Младшая", "александрова анастасия владимировна"}
            << QStringList{"александрова анастасия владимировна", "Александрова Анастасия Владимировна",
                           "Александрова Анастасия Владимировна Младшая", "Александрова Анастасия Владиславовна"};
    }

    void order() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        mainwindow::ContactListModel loaded;
        loaded.BeginLoad();
        for (const QString& name : names) {
            loaded.LoadItem(Bytes(name), 0);
        }
        QCOMPARE(loaded.Count(), 0);
        loaded.EndLoad();
        QCOMPARE(Captions(loaded), sorted);

        mainwindow::ContactListModel inserted;
        for (const QString& name : names) {
            inserted.Insert(Bytes(name), 0);
        }
        QCOMPARE(Captions(inserted), sorted);
    }

    void itemsCarryTheirSlot() {
        mainwindow::ContactListModel model;
        QCOMPARE(model.Insert(Bytes("Петров"), 17), 0);
        QCOMPARE(model.Insert(Bytes("Антонов"), 3), 0);
        QCOMPARE(model.Insert(Bytes("Сидоров"), 4), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.index(1, 1).data().toString(), QString("17"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("Петров"));
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        model.Remove(1);
        QCOMPARE(Captions(model), (QStringList{"Антонов", "Сидоров"}));
        QCOMPARE(model.At(1).slot, 4);
    }

    // The search keys come with each item: rows found follow inserts, removals and a bulk load.
    void prefixFollowsTheRows() {
        mainwindow::ContactListModel model;
        model.BeginLoad();
        model.LoadItem(Bytes("  Ивановский Пётр "), 1);
        model.LoadItem(Bytes("Яковлев"), 2);
        model.EndLoad();
        QCOMPARE(model.FindPrefix(Bytes("ивановск")), 0); // exactly the first 8 bytes
        QCOMPARE(model.FindPrefix(Bytes("ивановский п")), 0);
        QCOMPARE(model.FindPrefix(Bytes("ивановский я")), -1); // differs after the first 8 bytes
        QCOMPARE(model.FindPrefix(Bytes("ивановский пётр ")), -1); // longer than the name
        QCOMPARE(model.FindPrefix(Bytes("яков")), 1);
        QCOMPARE(model.Insert(Bytes("Борисов"), 3), 1); // a leading blank sorts first
        QCOMPARE(model.FindPrefix(Bytes("яков")), 2);
        QCOMPARE(model.FindPrefix(Bytes("бор")), 1);
        model.Remove(0);
        QCOMPARE(model.FindPrefix(Bytes("ив")), -1);
        QCOMPARE(model.FindPrefix(Bytes("яков")), 1);
        QCOMPARE(model.FindPrefix(Bytes("бор")), 0);
    }

    void normalizedNamesFollowTheRows() {
        mainwindow::ContactListModel model;
        model.Insert(Bytes(" Иванов И.И."), 1);
        model.Insert(Bytes("Ли"), 2);
        QVERIFY(model.HasNormalizedName(Bytes("ивановии")));
        QVERIFY(!model.HasNormalizedName(Bytes("ивановию"))); // same size, another last letter
        QVERIFY(!model.HasNormalizedName(Bytes("ивановиии")));
        QVERIFY(!model.HasNormalizedName(Bytes("иванови")));
        QVERIFY(model.HasNormalizedName(Bytes("ли")));
        model.Remove(0);
        QVERIFY(!model.HasNormalizedName(Bytes("ивановии")));
        QVERIFY(model.HasNormalizedName(Bytes("ли")));
    }

    // A removed row leaves nothing behind: not an empty name for the duplicate check, not a row for
    // the search, and the next insert takes its place in the right order, also across a later load.
    void removedRowsLeaveNothingBehind() {
        mainwindow::ContactListModel model;
        model.BeginLoad();
        for (const auto& [name, slot] : {std::pair{"Борисов", 1}, {"Гусев", 2}, {"Егоров", 3}}) {
            model.LoadItem(Bytes(name), slot);
        }
        model.EndLoad();
        model.Remove(1);
        QVERIFY(!model.HasNormalizedName(std::string()));
        QCOMPARE(model.FindPrefix(Bytes("гу")), -1);
        QCOMPARE(model.FindPrefix(std::string()), 0);

        QCOMPARE(model.Insert(Bytes("Дмитриев"), 4), 1);
        QCOMPARE(model.Insert(Bytes("Антонов"), 5), 0);
        model.BeginLoad();
        model.LoadItem(Bytes("Волков"), 6);
        model.EndLoad();

        QCOMPARE(Captions(model), (QStringList{"Антонов", "Борисов", "Волков", "Дмитриев", "Егоров"}));
        QList<int> slotNumbers;
        for (int row = 0; row < model.Count(); ++row) {
            slotNumbers.append(model.At(row).slot);
        }
        QCOMPARE(slotNumbers, (QList<int>{5, 1, 6, 4, 3}));
        QCOMPARE(model.FindPrefix(Bytes("дм")), 3);
        QCOMPARE(model.FindPrefix(Bytes("дм"), 3), 3);
        QCOMPARE(model.FindPrefix(Bytes("дм"), 2), -1); // the match lies after the last row looked at
        QCOMPARE(model.FindPrefix(Bytes("дм"), 99), 3);
    }
};

QTEST_GUILESS_MAIN(TestContactList)
#include "tst_ContactList.moc"
