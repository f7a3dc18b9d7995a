/*
 * Tests mainwindow::ContactListModel on names turned into code page 1251 bytes, as the model
 * receives them. Rows arrive either through a bulk load (beginLoad, then loadItem for each name,
 * then endLoad) or through single inserts, and both paths must give the same order. The tests also
 * check that the slot, the prefix-search key and the normalized name stay with their row across
 * inserts, removals and later loads. captions reads the rows back in order, so a whole list can be
 * compared at once.
 */
#include "ContactListModel.h"
#include "Cp1251.h"

#include <QTest>

namespace {

// All model input goes through contacts::toCp1251, by way of the UTF-16 form of the text.
std::string bytesOf(const QString& text) {
    return contacts::toCp1251(text.toStdU16String());
}

// Reads caption(row) for rows 0 to count()-1, so the result lists the names in model order.
QStringList captions(const mainwindow::ContactListModel& model) {
    QStringList captions;
    for (int row = 0; row < model.count(); ++row) {
        captions.append(model.caption(row));
    }
    return captions;
}

} // namespace

class TestContactList : public QObject {
    Q_OBJECT

private slots:
    // Each row gives names in arbitrary order and the order both the load path and the insert path
    // must produce.
    void order_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("alphabet, not code order") << QStringList{"Яковлев", "Ёлкин", "Абрамов", "Жуков"}
                                                  << QStringList{"Абрамов", "Ёлкин", "Жуков", "Яковлев"};
        // Letter case decides only between otherwise equal names: "иванов" comes before "Иванов".
        // "Ивашов" still precedes "ивушкин" because а sorts before у, whatever the case.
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

    // The same names go through the bulk load and through single inserts, and both must give the
    // same sorted list.
    void order() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        mainwindow::ContactListModel loaded;
        loaded.beginLoad();
        for (const QString& name : names) {
            loaded.loadItem(bytesOf(name), 0);
        }
        // Loaded items stay invisible until endLoad, so the count is still zero here.
        QCOMPARE(loaded.count(), 0);
        loaded.endLoad();
        QCOMPARE(captions(loaded), sorted);

        mainwindow::ContactListModel inserted;
        for (const QString& name : names) {
            inserted.insert(bytesOf(name), 0);
        }
        QCOMPARE(captions(inserted), sorted);
    }

    // insert returns the row the item landed on. Антонов goes in at 0 and pushes Петров to row 1,
    // and Сидоров follows both at row 2.
    void itemsCarryTheirSlot() {
        mainwindow::ContactListModel model;
        QCOMPARE(model.insert(bytesOf("Петров"), 17), 0);
        QCOMPARE(model.insert(bytesOf("Антонов"), 3), 0);
        QCOMPARE(model.insert(bytesOf("Сидоров"), 4), 2);
        QCOMPARE(model.columnCount(), 3);
        // Column 1 shows the slot as text, column 0 shows the caption and column 2 is empty.
        QCOMPARE(model.index(1, 1).data().toString(), QString("17"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("Петров"));
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        // Removing Петров moves Сидоров up to row 1, and Сидоров keeps its own slot 4.
        model.remove(1);
        QCOMPARE(captions(model), (QStringList{"Антонов", "Сидоров"}));
        QCOMPARE(model.at(1).slot, 4);
    }

    // The search keys come with each item: rows found follow inserts, removals and a bulk load.
    void prefixFollowsTheRows() {
        // The search key ignores letter case and the leading blanks, so "ивановск" finds the name
        // that starts with two blanks.
        mainwindow::ContactListModel model;
        model.beginLoad();
        model.loadItem(bytesOf("  Ивановский Пётр "), 1);
        model.loadItem(bytesOf("Яковлев"), 2);
        model.endLoad();
        QCOMPARE(model.findPrefix(bytesOf("ивановск")), 0); // exactly the first 8 bytes
        QCOMPARE(model.findPrefix(bytesOf("ивановский п")), 0);
        QCOMPARE(model.findPrefix(bytesOf("ивановский я")), -1);     // differs after the first 8 bytes
        QCOMPARE(model.findPrefix(bytesOf("ивановский пётр ")), -1); // longer than the name
        QCOMPARE(model.findPrefix(bytesOf("яков")), 1);
        // The caption with a leading blank keeps row 0, so Борисов lands at 1 and Яковлев's match
        // moves down to 2.
        QCOMPARE(model.insert(bytesOf("Борисов"), 3), 1); // a leading blank sorts first
        QCOMPARE(model.findPrefix(bytesOf("яков")), 2);
        QCOMPARE(model.findPrefix(bytesOf("бор")), 1);
        // Removing row 0 takes its key away as well, and every later match moves up one row.
        model.remove(0);
        QCOMPARE(model.findPrefix(bytesOf("ив")), -1);
        QCOMPARE(model.findPrefix(bytesOf("яков")), 1);
        QCOMPARE(model.findPrefix(bytesOf("бор")), 0);
    }

    // " Иванов И.И." is looked up as "ивановии": lower case, with the blank and the dots gone.
    // Only the whole string matches, not one letter more or less.
    void normalizedNamesFollowTheRows() {
        mainwindow::ContactListModel model;
        model.insert(bytesOf(" Иванов И.И."), 1);
        model.insert(bytesOf("Ли"), 2);
        QVERIFY(model.hasNormalizedName(bytesOf("ивановии")));
        QVERIFY(!model.hasNormalizedName(bytesOf("ивановию"))); // same size, another last letter
        QVERIFY(!model.hasNormalizedName(bytesOf("ивановиии")));
        QVERIFY(!model.hasNormalizedName(bytesOf("иванови")));
        QVERIFY(model.hasNormalizedName(bytesOf("ли")));
        model.remove(0);
        QVERIFY(!model.hasNormalizedName(bytesOf("ивановии")));
        QVERIFY(model.hasNormalizedName(bytesOf("ли")));
    }

    // A removed row leaves nothing behind: not an empty name for the duplicate check, not a row for
    // the search, and the next insert takes its place in the right order, also across a later load.
    void removedRowsLeaveNothingBehind() {
        // Removing Гусев must leave no empty normalized name and no key. An empty prefix then
        // matches the first remaining row.
        mainwindow::ContactListModel model;
        model.beginLoad();
        for (const auto& [name, slot] : {std::pair{"Борисов", 1}, {"Гусев", 2}, {"Егоров", 3}}) {
            model.loadItem(bytesOf(name), slot);
        }
        model.endLoad();
        model.remove(1);
        QVERIFY(!model.hasNormalizedName(std::string()));
        QCOMPARE(model.findPrefix(bytesOf("гу")), -1);
        QCOMPARE(model.findPrefix(std::string()), 0);

        // Inserts after the removal land in sorted place: Дмитриев between Борисов and Егоров, and
        // Антонов at the top.
        QCOMPARE(model.insert(bytesOf("Дмитриев"), 4), 1);
        QCOMPARE(model.insert(bytesOf("Антонов"), 5), 0);
        model.beginLoad();
        model.loadItem(bytesOf("Волков"), 6);
        model.endLoad();

        // The later load merges Волков in among the existing rows instead of replacing them.
        QCOMPARE(captions(model), (QStringList{"Антонов", "Борисов", "Волков", "Дмитриев", "Егоров"}));
        QList<int> slotNumbers;
        for (int row = 0; row < model.count(); ++row) {
            slotNumbers.append(model.at(row).slot);
        }
        QCOMPARE(slotNumbers, (QList<int>{5, 1, 6, 4, 3}));
        QCOMPARE(model.findPrefix(bytesOf("дм")), 3);
        // The second argument caps the last row searched. A cap of 3 still reaches row 3, and 99,
        // past the end, acts like no cap.
        QCOMPARE(model.findPrefix(bytesOf("дм"), 3), 3);
        QCOMPARE(model.findPrefix(bytesOf("дм"), 2), -1); // the match lies after the last row looked at
        QCOMPARE(model.findPrefix(bytesOf("дм"), 99), 3);
    }
};

// The model needs no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestContactList)
#include "tst_ContactList.moc"
