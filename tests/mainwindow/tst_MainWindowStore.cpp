/*
 * Exercises the main window against a book folder built by WindowFixture: the contact file of
 * fixed 728-byte slots, the Photos folder and the sorted list. Tests click the window's buttons
 * and drive the editor through whenEditorShown callbacks, which run while the editor is open. They
 * then read slots back with fixture helpers and compare the list's captions, the selection and the
 * button states. A FakeMessageService records each message and answers questions from a queue, so
 * every delete needs an answer queued before the click. Records turns a name list into slots, and
 * an empty name becomes a free slot.
 */
#include "BookFixture.h"
#include "FakeMessageService.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using contacts::ContactRecord;

namespace {

// Each live record gets its index as slot number, so Nomer matches its position unless a test
// changes it. For example, {"А", "", "Б"} gives А in slot 0, a free slot 1 and Б in slot 2.
std::vector<ContactRecord> Records(const QStringList& names) {
    std::vector<ContactRecord> records;
    for (const QString& name : names) {
        records.push_back(name.isEmpty() ? contacts::freeSlotRecord()
                                         : fixture::live(name, static_cast<std::int32_t>(records.size())));
    }
    return records;
}

// A 30 by 20 image in one solid colour, wrapped with the requested kind, so tests can check both
// the size that comes back and the file format written.
picture::Picture photo(picture::PictureKind kind) {
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(QColor(20, 90, 160));
    return picture::Picture{kind, image};
}

// The first three bytes of the file, enough for the format signatures checked below; empty if the
// file cannot be opened.
QByteArray head(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
}

// Selects all and deletes before typing, so the field holds only the new text rather than the new
// text appended to the old name.
void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

void clickSave(WindowFixture& f) {
    // Clicks Save on the open editor; the caller's callback decides what happens after that.
    QTest::mouseClick(f.buttonNamed("RzBitBtnSave"), Qt::LeftButton);
}

} // namespace

class TestMainWindowStore : public QObject {
    Q_OBJECT

private slots:
    void addIntoAnEmptyBook() {
        WindowFixture f;
        f.start({});
        f.addThroughEditor("Новиков Николай");
        QVERIFY(!f.editorLeftOpen);
        // An empty book grows to exactly one slot.
        QCOMPARE(fixture::fileSize(f.basePath()), 728);
        const ContactRecord stored = fixture::slotRecord(f.basePath(), 0);
        // The name is stored as cp1251 bytes, not as UTF-8.
        QCOMPARE(stored.FIO, fixture::cp1251("Новиков Николай"));
        QCOMPARE(stored.Nomer, 0);
        // With no birthday entered, the stored value is today's date from the fixture clock,
        // counted in days from the QDate base used here.
        QCOMPARE(stored.DataRojd, double(QDate(1899, 12, 30).daysTo(f.clock.now().date())));
        QCOMPARE(f.captions(), QStringList{"Новиков Николай"});
        QCOMPARE(f.selectedCaption(), QString("Новиков Николай"));
        QCOMPARE(f.recordButtonsEnabled(), (QList<bool>{true, true, true, true}));
        // No photo file is created when the contact has no picture.
        QVERIFY(!QFile::exists(f.photoPath(0)));
    }

    void fiveSlotsWithTwoFree() {
        WindowFixture f;
        f.create(Records({"Сидоров", "", "Антонов", "", "Петров"}));
        // The spy and the lambda are connected before show, because loading happens during show.
        QSignalSpy progress(f.window->progressBar(), &QProgressBar::valueChanged);
        bool barShownListHidden = true;
        QObject::connect(f.window->progressBar(), &QProgressBar::valueChanged, f.window.get(), [&] {
            // The check runs on every progress step, and ANDing keeps any single step where the
            // bar is hidden or the list is visible.
            barShownListHidden = barShownListHidden && f.window->progressBar()->isVisible() && !f.list()->isVisible();
        });
        f.show();
        QVERIFY(barShownListHidden);
        QCOMPARE(progress.size(), 5);
        QList<int> percents;
        for (const QList<QVariant>& call : progress) {
            percents.append(call.first().toInt());
        }
        // There is one step per slot, free slots included: five slots give 20, 40, 60, 80 and 100
        // percent.
        QCOMPARE(percents, (QList<int>{20, 40, 60, 80, 100}));
        QVERIFY(f.window->progressBar()->isHidden());
        QVERIFY(f.list()->isVisible());
        QCOMPARE(f.captions(), (QStringList{"Антонов", "Петров", "Сидоров"}));
        // After loading, the first item in sorted order is selected.
        QCOMPARE(f.selectedCaption(), QString("Антонов"));

        // New contacts fill the free slots 1 and 3 in order, and only then append slot 5. Each add
        // selects the new name and reports its slot.
        const QList<std::pair<QString, int>> adds{{"Борисов", 1}, {"Волков", 3}, {"Яковлев", 5}};
        for (const auto& [name, slot] : adds) {
            f.addThroughEditor(name);
            QCOMPARE(fixture::slotRecord(f.basePath(), slot).FIO, fixture::cp1251(name));
            QCOMPARE(fixture::slotRecord(f.basePath(), slot).Nomer, slot);
            QCOMPARE(f.selectedCaption(), name);
            QCOMPARE(f.window->selectedSlot(), slot);
        }
        // Six slots in total: the five loaded plus the one appended.
        QCOMPARE(fixture::fileSize(f.basePath()), 6 * 728);
    }

    // After an add the search for the new name selects the first row it finds, which may be an older one.
    void addSelectsTheFirstRowStartingWithTheName() {
        WindowFixture f;
        f.start(Records({"Яковлев", " иванов иван"}));
        f.addThroughEditor("Иванов");
        // The caption with a leading blank sorts first, and it is what the search after the add
        // selects.
        QCOMPARE(f.captions(), (QStringList{" иванов иван", "Иванов", "Яковлев"}));
        QCOMPARE(f.selectedCaption(), QString(" иванов иван"));
    }

    void nameOfBlanksIsStoredAndSelectsNothing() {
        WindowFixture f;
        f.start({});
        f.addThroughEditor("   ");
        QCOMPARE(f.captions(), QStringList{"   "});
        // Blanks are neither trimmed nor refused; the name is stored byte for byte.
        QCOMPARE(fixture::slotRecord(f.basePath(), 0).FIO, std::string("   "));
        // Searching for the blank name selects no row. The record buttons stay enabled anyway.
        QVERIFY(!f.window->hasSelection());
        QCOMPARE(f.recordButtonsEnabled(), (QList<bool>{true, true, true, true}));
    }

    void threePhonesComeBackInTheirOwnBoxes() {
        WindowFixture f;
        f.start({});
        f.whenEditorShown([&](editor::ContactEditor&) {
            typeText(f.editorField("RzEditFIO"), "Орлов");
            typeText(f.editorField("RzEditTel1"), "111");
            typeText(f.editorField("RzEditTel2"), "222");
            // The third phone field's object name really is spelled with a lower-case "tel", and
            // the lookup must use that spelling.
            typeText(f.editorField("RzEdittel3"), "333");
            clickSave(f);
        });
        // The first callback fills the form and saves. A second callback is registered before
        // Change, because each registration serves the next editor shown.
        QTest::mouseClick(f.buttonNamed("RzBitBtnAdd"), Qt::LeftButton);
        QStringList phones;
        f.whenEditorShown([&](editor::ContactEditor& form) {
            QCOMPARE(form.windowTitle(), QString("Редактирование текущей записи"));
            for (const char* name : {"RzEditFIO", "RzEditTel1", "RzEditTel2", "RzEdittel3"}) {
                phones.append(f.editorField(name)->text());
            }
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        // Each phone comes back in the box it was typed into, not merged or reordered.
        QCOMPARE(phones, (QStringList{"Орлов", "111", "222", "333"}));
    }

    void renameMovesTheItemAndKeepsItsSlot() {
        WindowFixture f;
        f.start(Records({"Антонов", "Борисов", "Волков"}));
        f.whenEditorShown([&](editor::ContactEditor&) {
            retype(f.editorField("RzEditFIO"), "Яковлев");
            clickSave(f);
        });
        // Change acts on the selection made at start, which is Антонов, the first in sorted order.
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(!f.editorLeftOpen);
        QCOMPARE(f.captions(), (QStringList{"Борисов", "Волков", "Яковлев"}));
        QCOMPARE(f.selectedCaption(), QString("Яковлев"));
        // The renamed item moves to the end of the list and stays current.
        QCOMPARE(f.list()->currentIndex().row(), 2);
        QCOMPARE(fixture::slotRecord(f.basePath(), 0).FIO, fixture::cp1251("Яковлев"));
        QCOMPARE(fixture::slotRecord(f.basePath(), 0).Nomer, 0);
        // The rename rewrites slot 0 in place and adds no slot.
        QCOMPARE(fixture::fileSize(f.basePath()), 3 * 728);
    }

    // After a rename or a delete the search and the duplicate check know only the names now listed.
    void searchAndDuplicateCheckFollowRenameAndDelete() {
        WindowFixture f;
        f.start(Records({"Антонов", "Борисов", "Волков"}));
        f.whenEditorShown([&](editor::ContactEditor&) {
            retype(f.editorField("RzEditFIO"), "Яковлев");
            clickSave(f);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(!f.window->isDuplicateName("Антонов"));
        // The duplicate check ignores letter case, because the lower-case name still counts.
        QVERIFY(f.window->isDuplicateName("яковлев"));
        f.window->findByPrefix("бор");
        QCOMPARE(f.selectedCaption(), QString("Борисов"));
        f.window->findByPrefix("антон");
        // A prefix that matches nothing leaves the previous selection unchanged.
        QCOMPARE(f.selectedCaption(), QString("Борисов"));
        f.window->findByPrefix("яков");
        QCOMPARE(f.selectedCaption(), QString("Яковлев"));

        f.messages.queueAnswer(platform::Answer::Yes);
        // Delete acts on Яковлев, which is still selected from the search above.
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        QVERIFY(!f.window->isDuplicateName("яковлев"));
        f.window->findByPrefix("бор");
        f.window->findByPrefix("яков");
        QCOMPARE(f.selectedCaption(), QString("Борисов"));
    }

    // A damaged record names another slot as its own: edits and deletes still touch only its own slot.
    void damagedNomerNeverReachesAnotherContact() {
        WindowFixture f;
        std::vector<ContactRecord> records = Records({"Антонов", "Борисов", "Волков"});
        // Slot 1 now claims slot 0 as its own number.
        records[1].Nomer = 0;
        f.start(records);
        f.selectCaption("Борисов");
        f.whenEditorShown([&](editor::ContactEditor&) {
            retype(f.editorField("RzEditFIO"), "Борисов Борис");
            clickSave(f);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        QCOMPARE(fixture::slotRecord(f.basePath(), 0).FIO, fixture::cp1251("Антонов"));
        QCOMPARE(fixture::slotRecord(f.basePath(), 1).FIO, fixture::cp1251("Борисов Борис"));
        // Saving writes the slot the record was read from and sets Nomer back to that slot.
        QCOMPARE(fixture::slotRecord(f.basePath(), 1).Nomer, 1);

        f.messages.queueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(fixture::slotRecord(f.basePath(), 0).Deleted, std::uint8_t{0});
        // Delete marks only slot 1; slot 0 stays live.
        QCOMPARE(fixture::slotRecord(f.basePath(), 1).Deleted, std::uint8_t{1});
    }

    void deleteSelects_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("selectedAfter");
        // Deleting a middle item selects the one that followed it.
        QTest::newRow("middle: the following item") << QStringList{"А", "Б", "В"} << "Б"
                                                    << "В";
        // Deleting the last item selects the new last item.
        QTest::newRow("last: the new last item") << QStringList{"А", "Б", "В"} << "В"
                                                 << "Б";
        // Deleting the only item leaves an empty selection.
        QTest::newRow("only: nothing") << QStringList{"А"} << "А" << QString();
    }

    void deleteSelects() {
        QFETCH(QStringList, names);
        QFETCH(QString, deleted);
        QFETCH(QString, selectedAfter);
        WindowFixture f;
        f.start(Records(names));
        f.selectCaption(deleted);
        // The slot is read before the delete, because afterwards there is no selection to ask
        // about.
        const int slot = f.window->selectedSlot();
        f.messages.queueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        // The first message must be the confirmation question, with this text and the program
        // title.
        const platform::FakeMessageService::Shown question = f.messages.shown.value(0);
        QCOMPARE(question.kind, platform::FakeMessageService::Kind::Question);
        QCOMPARE(question.text, QString("Удалить запись?"));
        QCOMPARE(question.title, QString("Vellumar v4.0"));
        QVERIFY(!f.captions().contains(deleted));
        QCOMPARE(f.selectedCaption(), selectedAfter);
        // A freed slot must match this pattern exactly: 728 zero bytes except byte 722, which is
        // 1.
        QByteArray freeSlot(728, '\0');
        freeSlot[722] = 1;
        QCOMPARE(fixture::SlotBytes(f.basePath(), slot), freeSlot);
        // Once the list is empty all four record buttons are disabled; otherwise they stay
        // enabled.
        const bool enabled = names.size() > 1;
        QCOMPARE(f.recordButtonsEnabled(), (QList<bool>{enabled, enabled, enabled, enabled}));
    }

    void deleteAnsweredNoChangesNothing() {
        WindowFixture f;
        f.start(Records({"А", "Б"}));
        const QByteArray before = fixture::SlotBytes(f.basePath(), 0);
        f.messages.queueAnswer(platform::Answer::No);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(f.captions(), (QStringList{"А", "Б"}));
        // Answering No leaves both the list and the slot's bytes untouched.
        QCOMPARE(fixture::SlotBytes(f.basePath(), 0), before);
    }

    // Clicking the empty part of the list leaves no item selected.
    void buttonsWithoutASelection() {
        WindowFixture f;
        f.start(Records({"А", "Б"}));
        // A click 5 pixels above the viewport's bottom edge falls below both rows and clears the
        // selection.
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(20, f.list()->viewport()->height() - 5));
        QVERIFY(!f.window->hasSelection());
        QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(20, f.list()->viewport()->height() - 5));
        // A double-click on empty space opens no editor and shows no message.
        QCOMPARE(f.editorShowings, 0);
        QVERIFY(f.messages.shown.isEmpty());
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(f.messageTexts(),
                 (QStringList{"Вы не выбрали запись для редактирования!", "Вы не выбрали запись для удаления!"}));
        QCOMPARE(f.editorShowings, 0);
        QCOMPARE(f.captions(), (QStringList{"А", "Б"}));
    }

    void doubleClickOpensViewModeAndMailLink() {
        WindowFixture f;
        std::vector<ContactRecord> records = Records({"Ким", "Ли"});
        // Only the second contact has a second mail address.
        records[1].Mail2 = "li+test@example.ru";
        f.start(records);
        QString caption;
        bool readOnly = false;
        bool saveHidden = false;
        f.whenEditorShown([&](editor::ContactEditor& form) {
            caption = form.windowTitle();
            readOnly = f.editorField("RzEditFIO")->isReadOnly();
            saveHidden = f.buttonNamed("RzBitBtnSave")->isHidden();
            QTest::mouseClick(f.editorField("RzEditMail1"), Qt::LeftButton);
            // The empty Mail1 field is clicked as well. It must open nothing, so exactly one URL
            // is expected.
            QTest::mouseClick(f.editorField("RzEditMail2"), Qt::LeftButton);
        });
        // Row 1 is Ли in sorted order, and the double-click lands on the centre of that row.
        const QRect row = f.list()->visualRect(f.list()->model()->index(1, 0));
        QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(caption, QString("Просмотр текущей записи"));
        QVERIFY(readOnly);
        QVERIFY(saveHidden);
        QCOMPARE(f.launcher.openedUrls.size(), 1);
        // The address is passed through unchanged after the mailto: scheme, including the plus
        // sign.
        QCOMPARE(f.launcher.openedUrls.first().toString(), QString("mailto:li+test@example.ru"));
    }

    void saveRefusals_data() {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("message");
        // Each row gives the name to type, the file or folder to remove first, and the expected
        // refusal.
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "Поле \"ФИО\" должно быть заполнено!";
        QTest::newRow("no Base.dat") << "Новый"
                                     << "Base.dat"
                                     << "Не найден файл базы данных!";
        QTest::newRow("no Photos") << "Новый"
                                   << "Photos"
                                   << "Не найдена папка для сохранения фотографий! Перезапустите программу.";
        // Differs from the stored "Иванов И.И." in letter case and separators, yet must be
        // refused, so the check treats these as equal.
        QTest::newRow("duplicate") << "ИВАНОВ-И/И"
                                   << ""
                                   << "Такая запись уже существует!";
    }

    void saveRefusals() {
        QFETCH(QString, fio);
        QFETCH(QString, removed);
        QFETCH(QString, message);
        WindowFixture f;
        f.start(Records({"Иванов И.И."}));
        const QByteArray before = fixture::SlotBytes(f.basePath(), 0);
        QDir folder(f.folderPath());
        // Base.dat is a file and is removed with remove; Photos is a folder and needs rmdir.
        if (removed == "Base.dat") {
            QVERIFY(folder.remove(removed));
        } else if (!removed.isEmpty()) {
            QVERIFY(folder.rmdir(removed));
        }
        QString fieldAfter;
        f.whenEditorShown([&](editor::ContactEditor&) {
            typeText(f.editorField("RzEditFIO"), fio);
            clickSave(f);
            // Read after Save, to show that a refusal keeps the typed text in the field.
            fieldAfter = f.editorField("RzEditFIO")->text();
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnAdd"), Qt::LeftButton);
        // A refused save leaves the editor open with exactly one message.
        QVERIFY(f.editorLeftOpen);
        QCOMPARE(fieldAfter, fio);
        QCOMPARE(f.messageTexts(), QStringList{message});
        QCOMPARE(f.captions(), QStringList{"Иванов И.И."});
        // Without Base.dat there is no file left to compare.
        if (removed != "Base.dat") {
            QCOMPARE(fixture::fileSize(f.basePath()), 728);
            QCOMPARE(fixture::SlotBytes(f.basePath(), 0), before);
        }
    }

    void photoWrittenInItsOwnKind() {
        WindowFixture f;
        f.start({});
        f.addThroughEditor("Бит", photo(picture::PictureKind::Bitmap));
        f.addThroughEditor("Джей", photo(picture::PictureKind::Jpeg));
        // The bitmap starts with the BM signature and the JPEG with the JPEG start bytes, so each
        // photo keeps its own format.
        QCOMPARE(head(f.photoPath(0)).left(2), QByteArray("BM"));
        QCOMPARE(head(f.photoPath(1)), QByteArray("\xFF\xD8\xFF"));
    }

    // Saving without touching the photo leaves its file as it was: the bitmap is not re-encoded.
    void photoKeptRemovedAndClosedWithoutSaving() {
        WindowFixture f;
        f.start({});
        f.addThroughEditor("Фото", photo(picture::PictureKind::Bitmap));
        f.whenEditorShown([&](editor::ContactEditor& form) {
            QVERIFY(form.photo().has_value());
            QCOMPARE(form.photo()->image.size(), QSize(30, 20));
            clickSave(f);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        // Still a bitmap, so saving an untouched photo did not re-encode it as JPEG.
        QCOMPARE(head(f.photoPath(0)).left(2), QByteArray("BM"));

        f.whenEditorShown([&](editor::ContactEditor& form) {
            QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
            // Removing the photo and then closing without saving keeps the file.
            QTest::mouseClick(f.buttonNamed("RzBitBtnClose"), Qt::LeftButton);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(QFile::exists(f.photoPath(0)));

        f.whenEditorShown([&](editor::ContactEditor& form) {
            QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
            clickSave(f);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        // Removing the photo and then saving deletes the file.
        QVERIFY(!QFile::exists(f.photoPath(0)));
    }

    void reusedSlotStartsWithoutAPhoto_data() {
        // Both rows leave slot 1 free; they differ in whether a photo file for slot 1 is left on
        // disk.
        QTest::addColumn<bool>("leftOver");
        QTest::newRow("deleted through the window") << false;
        QTest::newRow("file left behind by a failed deletion") << true;
    }

    void reusedSlotStartsWithoutAPhoto() {
        QFETCH(bool, leftOver);
        WindowFixture f;
        f.start(Records({"Первый", leftOver ? "" : "Второй"}));
        if (leftOver) {
            // Writes a photo file for the free slot by hand; its contents are just slot 0's bytes.
            QFile stale(f.photoPath(1));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(fixture::SlotBytes(f.basePath(), 0));
        } else {
            f.addThroughEditor("Второй с фото", photo(picture::PictureKind::Jpeg));
            // This selects the older Второй in slot 1, not the contact just added, and delete then
            // frees slot 1.
            f.selectCaption("Второй");
            f.messages.queueAnswer(platform::Answer::Yes);
            QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        }
        f.addThroughEditor("Новый");
        QCOMPARE(fixture::slotRecord(f.basePath(), 1).FIO, fixture::cp1251("Новый"));
        // A new contact that reuses the slot never picks up an old photo file.
        QVERIFY(!QFile::exists(f.photoPath(1)));
    }

    void unreadablePhotoStopsTheEditorFromOpening() {
        WindowFixture f;
        f.start(Records({"Сломанный"}));
        QFile bad(f.photoPath(0));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Arbitrary text that no image reader accepts.
        bad.write("garbage, not a picture");
        bad.close();
        QTest::mouseClick(f.buttonNamed("RzBitBtnView"), Qt::LeftButton);
        QCOMPARE(f.editorShowings, 0);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
        // The editor's name field stays empty, because the record was never loaded into it.
        QCOMPARE(f.editorField("RzEditFIO")->text(), QString());
    }

    void missingBaseOpensAnEmptyEditor() {
        WindowFixture f;
        f.start(Records({"Кто-то"}));
        // The list still shows the contact, but its record can no longer be read.
        QVERIFY(QFile::remove(f.basePath()));
        QString fio = "not shown";
        f.whenEditorShown([&](editor::ContactEditor&) { fio = f.editorField("RzEditFIO")->text(); });
        QTest::mouseClick(f.buttonNamed("RzBitBtnChange"), Qt::LeftButton);
        // The editor still opens, empty and without any message.
        QCOMPARE(fio, QString());
        QVERIFY(f.messages.shown.isEmpty());
    }

    void failedDeleteKeepsTheContact() {
        WindowFixture f;
        f.start(Records({"А", "Б"}));
        QVERIFY(QFile::remove(f.basePath()));
        // The book file becomes a link to /dev/full, where every write fails, so marking the slot
        // deleted cannot succeed.
        QVERIFY(QFile::link("/dev/full", f.basePath()));
        f.messages.queueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        // Two messages: the queued question first, then the write error.
        QCOMPARE(f.messages.shown.size(), 2);
        QCOMPARE(f.messages.shown.at(1).kind, platform::FakeMessageService::Kind::Error);
        QVERIFY(!f.messages.shown.at(1).text.isEmpty());
        QCOMPARE(f.captions(), (QStringList{"А", "Б"}));
        // After the failure both the list and the selection stay as they were.
        QCOMPARE(f.selectedCaption(), QString("А"));
    }

    // The record and its item are in place before the photo fails: saving again finds the duplicate.
    void failedPhotoWriteLeavesTheContactWithoutPhoto() {
        WindowFixture f;
        f.start(Records({"Первый"}));
        // A folder named like slot 1's photo file blocks the photo write there.
        QVERIFY(QDir(f.folderPath()).mkpath("Photos/1.jpg/blocked"));
        QStringList afterFirstSave;
        f.whenEditorShown([&](editor::ContactEditor& form) {
            typeText(f.editorField("RzEditFIO"), "Второй");
            form.setPhoto(photo(picture::PictureKind::Jpeg));
            clickSave(f);
            afterFirstSave = f.messageTexts();
            clickSave(f);
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnAdd"), Qt::LeftButton);
        QVERIFY(f.editorLeftOpen);
        // The first save shows only the photo error.
        QCOMPARE(afterFirstSave.size(), 1);
        QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
        QCOMPARE(f.messageTexts().value(1), QString("Такая запись уже существует!"));
        // The record and its item are already in place: Второй is listed and stored in slot 1.
        QCOMPARE(f.captions(), (QStringList{"Второй", "Первый"}));
        // The selection stays on Первый even though Второй was added.
        QCOMPARE(f.selectedCaption(), QString("Первый"));
        QCOMPARE(fixture::slotRecord(f.basePath(), 1).FIO, fixture::cp1251("Второй"));
    }
};

QTEST_MAIN(TestMainWindowStore)
#include "tst_MainWindowStore.moc"
