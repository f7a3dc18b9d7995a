// The editor over a real book: what the main window reads into it and what saving writes back to the
// record and to the photo file.
#include "EditorFixture.h"

#include <BookFixture.h>
#include <DateNumber.h>
#include <PhotoFile.h>
#include <WindowFixture.h>

#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstring>
#include <limits>

namespace {

// Where the birth date sits inside one record slot as dateBytes reads it; 8 bytes hold one double.
constexpr int kDateOffset = 152;
constexpr int kDateSize = 8;

// Copies the bit pattern into a double with memcpy, so payload and sign bits survive exactly as
// given.
double fromBits(quint64 bits) {
    double number = 0.0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

// The stored day number of a date, computed with contacts::dateNumberFromCivil, the same
// conversion the checks compare against.
double dayNumber(const QDate& date) {
    return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
}

// A live record in the given slot with a chosen raw date and Tel1 "100", so an edit that appends
// to Tel1 can be checked, for example "100" plus "7" gives "1007".
contacts::ContactRecord contact(const QString& fio, std::int32_t slot, double dataRojd) {
    contacts::ContactRecord storedRecord = fixture::live(fio, slot);
    storedRecord.DataRojd = dataRojd;
    storedRecord.Tel1 = "100";
    return storedRecord;
}

// The raw 8 date bytes of a slot, so a test can prove they were left bit for bit.
QByteArray dateBytes(const QString& base, int slot) {
    return fixture::SlotBytes(base, slot).mid(kDateOffset, kDateSize);
}

// Empty when the file is missing or cannot be opened; tests compare it with the bytes read
// earlier.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The book's window with an editor whose picture dialog and import the test answers.
struct Book {
    // Builds the window over the records and then an editor parented to it, and links the two both
    // ways: the window is the editor's host, and the window holds the editor. The editor's
    // importer is this struct's own member.
    explicit Book(const std::vector<contacts::ContactRecord>& records) {
        window.create(records);
        window.editor = std::make_unique<editor::ContactEditor>(window.folderPath().toStdString(), window.messages,
                                                                window.launcher, &importer, window.window.get());
        window.editor->setHost(window.window.get());
        window.window->setEditor(window.editor.get());
        window.show();
    }

    // Opens the contact with the button of that mode and runs `step` in the editor.
    void open(const QString& fio, const char* button, const std::function<void(editor::ContactEditor&)>& step) {
        // The contact is selected and the step registered before the click, since the click is
        // what opens the editor; the step then runs while the editor is shown.
        window.selectCaption(fio);
        window.whenEditorShown(step);
        QTest::mouseClick(window.buttonNamed(button), Qt::LeftButton);
    }

    QDateEdit* dateField() const {
        return window.editor->findChild<QDateEdit*>(QStringLiteral("RzDateTimeEditDataRojd"));
    }

    void clickSave() { QTest::mouseClick(window.buttonNamed("RzBitBtnSave"), Qt::LeftButton); }

    WindowFixture window;
    editortest::FakeImporter importer;
};

} // namespace

class TestEditorInBook : public QObject {
    Q_OBJECT
private slots:
    // A stored date the field cannot show must neither show the contact opened before nor be saved
    // in its place: the field says so, and an edit of another field keeps the very 8 bytes stored.
    void damagedDateIsShownAsSuchAndKept_data() {
        // NaN, infinities and plus or minus 1e300 all show the same "unknown" text, while years 1
        // to 99 are valid dates shown with zero-padded four-digit years.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        const QString unknown = QStringLiteral("не указана");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << unknown;
        QTest::newRow("NaN with a payload") << fromBits(0x7FF4000000C0FFEEull) << unknown;
        QTest::newRow("negative NaN") << fromBits(0xFFF8000000000001ull) << unknown;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << unknown;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << unknown;
        QTest::newRow("1e300") << 1e300 << unknown;
        QTest::newRow("-1e300") << -1e300 << unknown;
        QTest::newRow("year 50") << dayNumber(QDate(50, 6, 15)) << QStringLiteral("15.06.0050");
        QTest::newRow("year 1") << dayNumber(QDate(1, 1, 1)) << QStringLiteral("01.01.0001");
        QTest::newRow("year 99, last day") << dayNumber(QDate(99, 12, 31)) << QStringLiteral("31.12.0099");
    }
    void damagedDateIsShownAsSuchAndKept() {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // The first contact has a valid date, so the test can see whether that date leaks into the
        // second contact's field.
        Book book({contact("Аверин", 0, dayNumber(QDate(1990, 7, 21))), contact("Борисов", 1, stored)});
        // The raw date bytes before any edit, compared after the save.
        const QByteArray before = dateBytes(book.window.basePath(), 1);

        QString dateOfFirst;
        book.open("Аверин", "RzBitBtnView", [&](editor::ContactEditor&) { dateOfFirst = book.dateField()->text(); });
        QCOMPARE(dateOfFirst, QStringLiteral("21.07.1990"));

        QString dateShown;
        book.open("Борисов", "RzBitBtnChange", [&](editor::ContactEditor&) {
            dateShown = book.dateField()->text();
            typeText(book.window.editorField("RzEditTel2"), "555");
            book.clickSave();
        });
        // The editor no longer open means the save went through.
        QVERIFY(!book.window.editorLeftOpen);
        QCOMPARE(dateShown, shown);
        const contacts::ContactRecord saved = fixture::slotRecord(book.window.basePath(), 1);
        QCOMPARE(saved.Tel2, std::string("555"));
        // Compared as hex for a readable difference; the bytes must be identical, including any
        // NaN payload and sign.
        QCOMPARE(dateBytes(book.window.basePath(), 1).toHex(), before.toHex());

        // Viewing it again shows the same, not the date of the contact viewed in between.
        book.open("Аверин", "RzBitBtnView", [](editor::ContactEditor&) {});
        book.open("Борисов", "RzBitBtnView", [&](editor::ContactEditor&) { dateShown = book.dateField()->text(); });
        QCOMPARE(dateShown, shown);
    }

    // Typing a date into such a field stores that date.
    void dateTypedOverADamagedOneIsStored_data() {
        QTest::addColumn<double>("stored");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("year 50") << dayNumber(QDate(50, 6, 15));
    }
    void dateTypedOverADamagedOneIsStored() {
        QFETCH(double, stored);
        Book book({contact("Борисов", 0, stored)});
        book.open("Борисов", "RzBitBtnChange", [&](editor::ContactEditor&) {
            // Focus first, so the typed keys go into the date field and replace whatever it
            // showed.
            book.dateField()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(book.dateField(), "03.02.1985");
            book.clickSave();
        });
        QVERIFY(!book.window.editorLeftOpen);
        // An exact double comparison works because both sides come from the same day-number
        // conversion.
        QCOMPARE(fixture::slotRecord(book.window.basePath(), 0).DataRojd, dayNumber(QDate(1985, 2, 3)));
    }

    // Saving re-encodes no photo the user left alone: the file keeps its bytes and its time.
    void photoFileChangesOnlyWhenThePhotoDoes_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("untouched") << "none";
        QTest::newRow("loaded anew") << "load";
        QTest::newRow("removed") << "remove";
        QTest::newRow("removed, then loaded") << "remove+load";
    }
    void photoFileChangesOnlyWhenThePhotoDoes() {
        QFETCH(QString, action);
        Book book({contact("Фотов", 0, dayNumber(QDate(1980, 1, 2)))});
        const QString photoPath = book.window.photoPath(0);
        // A real BMP on disk with an old modification time, so both its bytes and its time can
        // prove whether it was rewritten.
        QVERIFY(editortest::filledImage(40, 30, QColor(200, 120, 40)).save(photoPath, "BMP"));
        // In UTC, so the comparison after toUTC does not depend on the machine's time zone.
        const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        {
            QFile photo(photoPath);
            QVERIFY(photo.open(QIODevice::ReadWrite));
            QVERIFY(photo.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        const QByteArray before = fileBytes(photoPath);
        book.importer.chosen = {photoPath};
        // The import returns green 200 where the stored file has green 120, so a reloaded photo
        // can be told apart from the stored one.
        book.importer.result = editortest::filledImage(40, 30, QColor(10, 200, 90));

        book.open("Фотов", "RzBitBtnChange", [&](editor::ContactEditor& form) {
            QVERIFY(form.photo().has_value());
            // Tel1 is edited in every row, so the save writes the record even when the photo is
            // left alone.
            typeText(book.window.editorField("RzEditTel1"), "7");
            // The "remove+load" row matches both branches: remove first, then load.
            if (action.startsWith("remove")) {
                QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
            }
            if (action.endsWith("load")) {
                QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonAddFoto"), Qt::LeftButton);
            }
            book.clickSave();
        });
        QVERIFY(!book.window.editorLeftOpen);
        QCOMPARE(fixture::slotRecord(book.window.basePath(), 0).Tel1, std::string("1007"));
        if (action == "none") {
            QVERIFY(fileBytes(photoPath) == before);
            QCOMPARE(QFileInfo(photoPath).lastModified().toUTC(), longAgo);
        } else if (action == "remove") {
            // Removing the photo and saving deletes the file.
            QVERIFY(!QFile::exists(photoPath));
        } else {
            QVERIFY(fileBytes(photoPath) != before);
            QVERIFY(QFileInfo(photoPath).lastModified().toUTC() > longAgo);
            // Reads the written file back; green 200 marks the imported picture, not the stored
            // one.
            QCOMPARE(picture::readPhotoFile(photoPath.toStdString()).image.pixelColor(5, 5).green(), 200);
        }
    }

    // What the address field refused never reaches the save, which would fail on it.
    void emojiTypedIntoTheAddressIsNotSaved() {
        Book book({contact("Адресов", 0, dayNumber(QDate(1980, 1, 2)))});
        book.open("Адресов", "RzBitBtnChange", [&](editor::ContactEditor& form) {
            auto* memo = form.findChild<QWidget*>("RzMemoAdr");
            typeText(memo, "ул. Мира");
            // An emoji sent as event text with no key; the memo refuses it, so the save sees only
            // "ул. Мира" and no message box appears.
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QStringLiteral("\U0001F600"), Qt::NoModifier);
            book.clickSave();
        });
        QCOMPARE(book.window.messageTexts(), QStringList());
        QVERIFY(!book.window.editorLeftOpen);
        // The stored address is compared as cp1251 bytes, the form the record holds.
        QCOMPARE(fixture::slotRecord(book.window.basePath(), 0).Adr, fixture::cp1251("ул. Мира"));
    }

    // A photo removed and the editor closed unsaved leaves the next save with nothing to change.
    void closingUnsavedForgetsThePhotoChange() {
        Book book({contact("Фотов", 0, dayNumber(QDate(1980, 1, 2)))});
        const QString photoPath = book.window.photoPath(0);
        QVERIFY(editortest::filledImage(40, 30, Qt::blue).save(photoPath, "BMP"));
        const QByteArray before = fileBytes(photoPath);
        book.open("Фотов", "RzBitBtnChange", [&](editor::ContactEditor& form) {
            // No save happens here; the next open starts from the stored photo, so its save has no
            // removal to apply and the file keeps its bytes.
            QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
        });
        book.open("Фотов", "RzBitBtnChange", [&](editor::ContactEditor&) { book.clickSave(); });
        QVERIFY(fileBytes(photoPath) == before);
    }
};

QTEST_MAIN(TestEditorInBook)
#include "tst_editor_in_book.moc"
