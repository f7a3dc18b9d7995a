#include "BaseFixture.h"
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

using contacts::TZapis;

namespace {

std::vector<TZapis> Records(const QStringList& names) {
    std::vector<TZapis> records;
    for (const QString& name : names) {
        records.push_back(name.isEmpty() ? contacts::FreeZapis()
                                         : fixture::Live(name, static_cast<std::int32_t>(records.size())));
    }
    return records;
}

picture::Picture Photo(picture::PictureKind kind) {
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(QColor(20, 90, 160));
    return picture::Picture{kind, image};
}

QByteArray Head(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
}

void Retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    TypeText(field, text);
}

void ClickSave(WindowFixture& f) {
    QTest::mouseClick(f.Button("RzBitBtnSave"), Qt::LeftButton);
}

} // namespace

class TestMainWindowStore : public QObject {
    Q_OBJECT

private slots:
    void addIntoAnEmptyBook() {
        WindowFixture f;
        f.Start({});
        f.AddThroughEditor("Новиков Николай");
        QVERIFY(!f.editorLeftOpen);
        QCOMPARE(fixture::FileSize(f.BasePath()), 728);
        const TZapis stored = fixture::SlotRecord(f.BasePath(), 0);
        QCOMPARE(stored.FIO, fixture::Cp1251("Новиков Николай"));
        QCOMPARE(stored.Nomer, 0);
        QCOMPARE(stored.DataRojd, double(QDate(1899, 12, 30).daysTo(f.clock.Now().date())));
        QCOMPARE(f.Captions(), QStringList{"Новиков Николай"});
        QCOMPARE(f.SelectedCaption(), QString("Новиков Николай"));
        QCOMPARE(f.RecordButtonsEnabled(), (QList<bool>{true, true, true, true}));
        QVERIFY(!QFile::exists(f.PhotoPath(0)));
    }

    void fiveSlotsWithTwoFree() {
        WindowFixture f;
        f.Create(Records({"Сидоров", "", "Антонов", "", "Петров"}));
        QSignalSpy progress(f.window->progressBar(), &QProgressBar::valueChanged);
        bool barShownListHidden = true;
        QObject::connect(f.window->progressBar(), &QProgressBar::valueChanged, f.window.get(), [&] {
            barShownListHidden = barShownListHidden && f.window->progressBar()->isVisible() && !f.List()->isVisible();
        });
        f.Show();
        QVERIFY(barShownListHidden);
        QCOMPARE(progress.size(), 5);
        QList<int> percents;
        for (const QList<QVariant>& call : progress) {
            percents.append(call.first().toInt());
        }
        QCOMPARE(percents, (QList<int>{20, 40, 60, 80, 100}));
        QVERIFY(f.window->progressBar()->isHidden());
        QVERIFY(f.List()->isVisible());
        QCOMPARE(f.Captions(), (QStringList{"Антонов", "Петров", "Сидоров"}));
        QCOMPARE(f.SelectedCaption(), QString("Антонов"));

        const QList<std::pair<QString, int>> adds{{"Борисов", 1}, {"Волков", 3}, {"Яковлев", 5}};
        for (const auto& [name, slot] : adds) {
            f.AddThroughEditor(name);
            QCOMPARE(fixture::SlotRecord(f.BasePath(), slot).FIO, fixture::Cp1251(name));
            QCOMPARE(fixture::SlotRecord(f.BasePath(), slot).Nomer, slot);
            QCOMPARE(f.SelectedCaption(), name);
            QCOMPARE(f.window->selectedSlot(), slot);
        }
        QCOMPARE(fixture::FileSize(f.BasePath()), 6 * 728);
    }

    // After an add the search for the new name selects the first row it finds, which may be an older one.
    void addSelectsTheFirstRowStartingWithTheName() {
        WindowFixture f;
        f.Start(Records({"Яковлев", " иванов иван"}));
        f.AddThroughEditor("Иванов");
        QCOMPARE(f.Captions(), (QStringList{" иванов иван", "Иванов", "Яковлев"}));
        QCOMPARE(f.SelectedCaption(), QString(" иванов иван"));
    }

    void nameOfBlanksIsStoredAndSelectsNothing() {
        WindowFixture f;
        f.Start({});
        f.AddThroughEditor("   ");
        QCOMPARE(f.Captions(), QStringList{"   "});
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 0).FIO, std::string("   "));
        QVERIFY(!f.window->hasSelection());
        QCOMPARE(f.RecordButtonsEnabled(), (QList<bool>{true, true, true, true}));
    }

    void threePhonesComeBackInTheirOwnBoxes() {
        WindowFixture f;
        f.Start({});
        f.WhenEditorShown([&](editor::ContactEditor&) {
            TypeText(f.EditorField("RzEditFIO"), "Орлов");
            TypeText(f.EditorField("RzEditTel1"), "111");
            TypeText(f.EditorField("RzEditTel2"), "222");
            TypeText(f.EditorField("RzEdittel3"), "333");
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnAdd"), Qt::LeftButton);
        QStringList phones;
        f.WhenEditorShown([&](editor::ContactEditor& form) {
            QCOMPARE(form.windowTitle(), QString("Редактирование текущей записи"));
            for (const char* name : {"RzEditFIO", "RzEditTel1", "RzEditTel2", "RzEdittel3"}) {
                phones.append(f.EditorField(name)->text());
            }
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QCOMPARE(phones, (QStringList{"Орлов", "111", "222", "333"}));
    }

    void renameMovesTheItemAndKeepsItsSlot() {
        WindowFixture f;
        f.Start(Records({"Антонов", "Борисов", "Волков"}));
        f.WhenEditorShown([&](editor::ContactEditor&) {
            Retype(f.EditorField("RzEditFIO"), "Яковлев");
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(!f.editorLeftOpen);
        QCOMPARE(f.Captions(), (QStringList{"Борисов", "Волков", "Яковлев"}));
        QCOMPARE(f.SelectedCaption(), QString("Яковлев"));
        QCOMPARE(f.List()->currentIndex().row(), 2);
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 0).FIO, fixture::Cp1251("Яковлев"));
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 0).Nomer, 0);
        QCOMPARE(fixture::FileSize(f.BasePath()), 3 * 728);
    }

    // After a rename or a delete the search and the duplicate check know only the names now listed.
    void searchAndDuplicateCheckFollowRenameAndDelete() {
        WindowFixture f;
        f.Start(Records({"Антонов", "Борисов", "Волков"}));
        f.WhenEditorShown([&](editor::ContactEditor&) {
            Retype(f.EditorField("RzEditFIO"), "Яковлев");
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(!f.window->isDuplicateName("Антонов"));
        QVERIFY(f.window->isDuplicateName("яковлев"));
        f.window->findByPrefix("бор");
        QCOMPARE(f.SelectedCaption(), QString("Борисов"));
        f.window->findByPrefix("антон");
        QCOMPARE(f.SelectedCaption(), QString("Борисов"));
        f.window->findByPrefix("яков");
        QCOMPARE(f.SelectedCaption(), QString("Яковлев"));

        f.messages.QueueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        QVERIFY(!f.window->isDuplicateName("яковлев"));
        f.window->findByPrefix("бор");
        f.window->findByPrefix("яков");
        QCOMPARE(f.SelectedCaption(), QString("Борисов"));
    }

    // A damaged record names another slot as its own: edits and deletes still touch only its own slot.
    void damagedNomerNeverReachesAnotherContact() {
        WindowFixture f;
        std::vector<TZapis> records = Records({"Антонов", "Борисов", "Волков"});
        records[1].Nomer = 0;
        f.Start(records);
        f.SelectCaption("Борисов");
        f.WhenEditorShown([&](editor::ContactEditor&) {
            Retype(f.EditorField("RzEditFIO"), "Борисов Борис");
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 0).FIO, fixture::Cp1251("Антонов"));
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 1).FIO, fixture::Cp1251("Борисов Борис"));
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 1).Nomer, 1);

        f.messages.QueueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 0).Deleted, std::uint8_t{0});
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 1).Deleted, std::uint8_t{1});
    }

    void deleteSelects_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("middle: the following item") << QStringList{"А", "Б", "В"} << "Б"
                                                    << "В";
        QTest::newRow("last: the new last item") << QStringList{"А", "Б", "В"} << "В"
                                                 << "Б";
        QTest::newRow("only: nothing") << QStringList{"А"} << "А" << QString();
    }

    void deleteSelects() {
        QFETCH(QStringList, names);
        QFETCH(QString, deleted);
        QFETCH(QString, selectedAfter);
        WindowFixture f;
        f.Start(Records(names));
        f.SelectCaption(deleted);
        const int slot = f.window->selectedSlot();
        f.messages.QueueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        const platform::FakeMessageService::Shown question = f.messages.shown.value(0);
        QCOMPARE(question.kind, platform::FakeMessageService::Kind::Question);
        QCOMPARE(question.text, QString("Удалить запись?"));
        QCOMPARE(question.title, QString("Vellumar v4.0"));
        QVERIFY(!f.Captions().contains(deleted));
        QCOMPARE(f.SelectedCaption(), selectedAfter);
        QByteArray freeSlot(728, '\0');
        freeSlot[722] = 1;
        QCOMPARE(fixture::SlotBytes(f.BasePath(), slot), freeSlot);
        const bool enabled = names.size() > 1;
        QCOMPARE(f.RecordButtonsEnabled(), (QList<bool>{enabled, enabled, enabled, enabled}));
    }

    void deleteAnsweredNoChangesNothing() {
        WindowFixture f;
        f.Start(Records({"А", "Б"}));
        const QByteArray before = fixture::SlotBytes(f.BasePath(), 0);
        f.messages.QueueAnswer(platform::Answer::No);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(f.Captions(), (QStringList{"А", "Б"}));
        QCOMPARE(fixture::SlotBytes(f.BasePath(), 0), before);
    }

    // Clicking the empty part of the list leaves no item selected.
    void buttonsWithoutASelection() {
        WindowFixture f;
        f.Start(Records({"А", "Б"}));
        QTest::mouseClick(f.List()->viewport(), Qt::LeftButton, {}, QPoint(20, f.List()->viewport()->height() - 5));
        QVERIFY(!f.window->hasSelection());
        QTest::mouseDClick(f.List()->viewport(), Qt::LeftButton, {}, QPoint(20, f.List()->viewport()->height() - 5));
        QCOMPARE(f.editorShowings, 0);
        QVERIFY(f.messages.shown.isEmpty());
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(f.MessageTexts(),
                 (QStringList{"Вы не выбрали запись для редактирования!", "Вы не выбрали запись для удаления!"}));
        QCOMPARE(f.editorShowings, 0);
        QCOMPARE(f.Captions(), (QStringList{"А", "Б"}));
    }

    void doubleClickOpensViewModeAndMailLink() {
        WindowFixture f;
        std::vector<TZapis> records = Records({"Ким", "Ли"});
        records[1].Mail2 = "li+test@example.ru";
        f.Start(records);
        QString caption;
        bool readOnly = false;
        bool saveHidden = false;
        f.WhenEditorShown([&](editor::ContactEditor& form) {
            caption = form.windowTitle();
            readOnly = f.EditorField("RzEditFIO")->isReadOnly();
            saveHidden = f.Button("RzBitBtnSave")->isHidden();
            QTest::mouseClick(f.EditorField("RzEditMail1"), Qt::LeftButton);
            QTest::mouseClick(f.EditorField("RzEditMail2"), Qt::LeftButton);
        });
        const QRect row = f.List()->visualRect(f.List()->model()->index(1, 0));
        QTest::mouseDClick(f.List()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(caption, QString("Просмотр текущей записи"));
        QVERIFY(readOnly);
        QVERIFY(saveHidden);
        QCOMPARE(f.launcher.openedUrls.size(), 1);
        QCOMPARE(f.launcher.openedUrls.first().toString(), QString("mailto:li+test@example.ru"));
    }

    void saveRefusals_data() {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "Поле \"ФИО\" должно быть заполнено!";
        QTest::newRow("no Base.dat") << "Новый"
                                     << "Base.dat"
                                     << "Не найден файл базы данных!";
        QTest::newRow("no Photos") << "Новый"
                                   << "Photos"
                                   << "Не найдена папка для сохранения фотографий! Перезапустите программу.";
        QTest::newRow("duplicate") << "ИВАНОВ-И/И"
                                   << ""
                                   << "Такая запись уже существует!";
    }

    void saveRefusals() {
        QFETCH(QString, fio);
        QFETCH(QString, removed);
        QFETCH(QString, message);
        WindowFixture f;
        f.Start(Records({"Иванов И.И."}));
        const QByteArray before = fixture::SlotBytes(f.BasePath(), 0);
        QDir folder(f.Folder());
        if (removed == "Base.dat") {
            QVERIFY(folder.remove(removed));
        } else if (!removed.isEmpty()) {
            QVERIFY(folder.rmdir(removed));
        }
        QString fieldAfter;
        f.WhenEditorShown([&](editor::ContactEditor&) {
            TypeText(f.EditorField("RzEditFIO"), fio);
            ClickSave(f);
            fieldAfter = f.EditorField("RzEditFIO")->text();
        });
        QTest::mouseClick(f.Button("RzBitBtnAdd"), Qt::LeftButton);
        QVERIFY(f.editorLeftOpen);
        QCOMPARE(fieldAfter, fio);
        QCOMPARE(f.MessageTexts(), QStringList{message});
        QCOMPARE(f.Captions(), QStringList{"Иванов И.И."});
        if (removed != "Base.dat") {
            QCOMPARE(fixture::FileSize(f.BasePath()), 728);
            QCOMPARE(fixture::SlotBytes(f.BasePath(), 0), before);
        }
    }

    void photoWrittenInItsOwnKind() {
        WindowFixture f;
        f.Start({});
        f.AddThroughEditor("Бит", Photo(picture::PictureKind::Bitmap));
        f.AddThroughEditor("Джей", Photo(picture::PictureKind::Jpeg));
        QCOMPARE(Head(f.PhotoPath(0)).left(2), QByteArray("BM"));
        QCOMPARE(Head(f.PhotoPath(1)), QByteArray("\xFF\xD8\xFF"));
    }

    // Saving without touching the photo leaves its file as it was: the bitmap is not re-encoded.
    void photoKeptRemovedAndClosedWithoutSaving() {
        WindowFixture f;
        f.Start({});
        f.AddThroughEditor("Фото", Photo(picture::PictureKind::Bitmap));
        f.WhenEditorShown([&](editor::ContactEditor& form) {
            QVERIFY(form.photo().has_value());
            QCOMPARE(form.photo()->image.size(), QSize(30, 20));
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QCOMPARE(Head(f.PhotoPath(0)).left(2), QByteArray("BM"));

        f.WhenEditorShown([&](editor::ContactEditor& form) {
            QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
            QTest::mouseClick(f.Button("RzBitBtnClose"), Qt::LeftButton);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(QFile::exists(f.PhotoPath(0)));

        f.WhenEditorShown([&](editor::ContactEditor& form) {
            QTest::mouseClick(form.findChild<QToolButton*>("RzToolButtonDelFoto"), Qt::LeftButton);
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QVERIFY(!QFile::exists(f.PhotoPath(0)));
    }

    void reusedSlotStartsWithoutAPhoto_data() {
        QTest::addColumn<bool>("leftOver");
        QTest::newRow("deleted through the window") << false;
        QTest::newRow("file left behind by a failed deletion") << true;
    }

    void reusedSlotStartsWithoutAPhoto() {
        QFETCH(bool, leftOver);
        WindowFixture f;
        f.Start(Records({"Первый", leftOver ? "" : "Второй"}));
        if (leftOver) {
            QFile stale(f.PhotoPath(1));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(fixture::SlotBytes(f.BasePath(), 0));
        } else {
            f.AddThroughEditor("Второй с фото", Photo(picture::PictureKind::Jpeg));
            f.SelectCaption("Второй");
            f.messages.QueueAnswer(platform::Answer::Yes);
            QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        }
        f.AddThroughEditor("Новый");
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 1).FIO, fixture::Cp1251("Новый"));
        QVERIFY(!QFile::exists(f.PhotoPath(1)));
    }

    void unreadablePhotoStopsTheEditorFromOpening() {
        WindowFixture f;
        f.Start(Records({"Сломанный"}));
        QFile bad(f.PhotoPath(0));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("garbage, not a picture");
        bad.close();
        QTest::mouseClick(f.Button("RzBitBtnView"), Qt::LeftButton);
        QCOMPARE(f.editorShowings, 0);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
        QCOMPARE(f.EditorField("RzEditFIO")->text(), QString());
    }

    void missingBaseOpensAnEmptyEditor() {
        WindowFixture f;
        f.Start(Records({"Кто-то"}));
        QVERIFY(QFile::remove(f.BasePath()));
        QString fio = "not shown";
        f.WhenEditorShown([&](editor::ContactEditor&) { fio = f.EditorField("RzEditFIO")->text(); });
        QTest::mouseClick(f.Button("RzBitBtnChange"), Qt::LeftButton);
        QCOMPARE(fio, QString());
        QVERIFY(f.messages.shown.isEmpty());
    }

    void failedDeleteKeepsTheContact() {
        WindowFixture f;
        f.Start(Records({"А", "Б"}));
        QVERIFY(QFile::remove(f.BasePath()));
        QVERIFY(QFile::link("/dev/full", f.BasePath()));
        f.messages.QueueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.Button("RzBitBtnDel"), Qt::LeftButton);
        QCOMPARE(f.messages.shown.size(), 2);
        QCOMPARE(f.messages.shown.at(1).kind, platform::FakeMessageService::Kind::Error);
        QVERIFY(!f.messages.shown.at(1).text.isEmpty());
        QCOMPARE(f.Captions(), (QStringList{"А", "Б"}));
        QCOMPARE(f.SelectedCaption(), QString("А"));
    }

    // The record and its item are in place before the photo fails: saving again finds the duplicate.
    void failedPhotoWriteLeavesTheContactWithoutPhoto() {
        WindowFixture f;
        f.Start(Records({"Первый"}));
        QVERIFY(QDir(f.Folder()).mkpath("Photos/1.jpg/blocked"));
        QStringList afterFirstSave;
        f.WhenEditorShown([&](editor::ContactEditor& form) {
            TypeText(f.EditorField("RzEditFIO"), "Второй");
            form.setPhoto(Photo(picture::PictureKind::Jpeg));
            ClickSave(f);
            afterFirstSave = f.MessageTexts();
            ClickSave(f);
        });
        QTest::mouseClick(f.Button("RzBitBtnAdd"), Qt::LeftButton);
        QVERIFY(f.editorLeftOpen);
        QCOMPARE(afterFirstSave.size(), 1);
        QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
        QCOMPARE(f.MessageTexts().value(1), QString("Такая запись уже существует!"));
        QCOMPARE(f.Captions(), (QStringList{"Второй", "Первый"}));
        QCOMPARE(f.SelectedCaption(), QString("Первый"));
        QCOMPARE(fixture::SlotRecord(f.BasePath(), 1).FIO, fixture::Cp1251("Второй"));
    }
};

QTEST_MAIN(TestMainWindowStore)
#include "tst_MainWindowStore.moc"
