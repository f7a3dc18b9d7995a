// Saving and closing the entry editor, driven through its buttons and keys.
#include "EditorFixture.h"
#include "FakeMessageService.h"

#include <QLineEdit>

using editor::addCaption;
using editor::editCaption;
using editor::viewCaption;
using editortest::EditorFixture;
using Kind = platform::FakeMessageService::Kind;

namespace {

// Texts of the three information boxes the save checks can show, compared exactly.
const QString kEmptyName = QStringLiteral("Поле \"ФИО\" должно быть заполнено!");
const QString kNoBase = QStringLiteral("Не найден файл базы данных!");
const QString kNoPhotos = QStringLiteral("Не найдена папка для сохранения фотографий! Перезапустите программу.");

// A small JPEG-kind photo, so tests can see whether the box was emptied or kept.
picture::Picture jpegPicture() {
    return {picture::PictureKind::Jpeg, editortest::filledImage(40, 30, Qt::red)};
}

} // namespace

class TestEditorSave : public QObject {
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void checksRunInOrder_data() {
        QTest::addColumn<QString>("fio");
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<bool>("hasPhotos");
        QTest::addColumn<QString>("message");
        // Rows show the order: an empty name is reported before the missing contact file, and the
        // missing file before the missing Photos folder; a name of blanks passes the name check.
        QTest::newRow("empty name first") << QString() << false << false << kEmptyName;
        QTest::newRow("then the contact file") << QStringLiteral("Петров") << false << false << kNoBase;
        QTest::newRow("then the photo folder") << QStringLiteral("Петров") << true << false << kNoPhotos;
        QTest::newRow("blanks only are a name") << QStringLiteral("   ") << false << true << kNoBase;
    }
    void checksRunInOrder() {
        QFETCH(QString, fio);
        QFETCH(bool, hasBase);
        QFETCH(bool, hasPhotos);
        QFETCH(QString, message);
        // The fixture created both; a row without them deletes them before the editor opens.
        if (!hasBase) {
            QVERIFY(QFile::remove(QString::fromStdString(contacts::basePath(f->folderPath()))));
        }
        if (!hasPhotos) {
            QVERIFY(QDir(f->dir.path()).rmdir(QStringLiteral("Photos")));
        }
        f->open(addCaption());
        editortest::typeText(f->find("RzEditFIO"), fio);
        // The photo is set after the typing, so a failed check can be seen to keep it.
        f->form->setPhoto(jpegPicture());
        f->click("RzBitBtnSave");

        QCOMPARE(f->shownTexts(), QStringList{message});
        QCOMPARE(f->messages.shown.front().kind, Kind::Information);
        // No host call at all: these checks come before the duplicate check.
        QVERIFY(f->host->calls.isEmpty());
        QVERIFY(f->form->isVisible());
        QCOMPARE(f->form->contactValues().fio, fio);
        QVERIFY(f->form->photo().has_value());
    }

    void blankNameReachesTheStoreAsTyped() {
        f->open(addCaption());
        // Blanks are not trimmed on the way: the duplicate check and the stored values both see
        // three spaces.
        editortest::typeText(f->find("RzEditFIO"), QStringLiteral("   "));
        f->click("RzBitBtnSave");
        QCOMPARE(f->host->calls, (QStringList{QStringLiteral("isDuplicateName:   "), QStringLiteral("addContact")}));
        QCOMPARE(f->host->storedValues.fio, QStringLiteral("   "));
        QVERIFY(f->shownTexts().isEmpty());
    }

    void addStoresThenClosesAndClears() {
        f->open(addCaption());
        // The birth date field is left alone and is saved as the day of this date-time,
        // 2026-12-15.
        f->form->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(14, 40, 59)));
        const store::ContactValues typed = editortest::sampleValues();
        editortest::typeText(f->find("RzEditFIO"), typed.fio);
        editortest::typeText(f->find("RzEditTel2"), typed.tel2);
        editortest::typeText(f->find("RzEditMail3"), typed.mail3);
        editortest::typeText(f->find("RzMemoAdr"), QStringLiteral("Москва"));
        // Return in the memo starts a second line, giving two address lines.
        QTest::keyClick(f->find("RzMemoAdr"), Qt::Key_Return);
        editortest::typeText(f->find("RzMemoAdr"), QStringLiteral("Тверская"));
        f->form->setPhoto(jpegPicture());
        f->click("RzBitBtnSave");

        const QStringList expectedCalls = {QStringLiteral("isDuplicateName:") + typed.fio,
                                           QStringLiteral("addContact")};
        // In add mode the duplicate check comes first, then the add.
        QCOMPARE(f->host->calls, expectedCalls);
        const store::ContactValues& stored = f->host->storedValues;
        QCOMPARE(stored.fio, typed.fio);
        QCOMPARE(stored.tel1, QString());
        QCOMPARE(stored.tel2, typed.tel2);
        QCOMPARE(stored.mail3, typed.mail3);
        QCOMPARE(stored.adrLines, (QStringList{QStringLiteral("Москва"), QStringLiteral("Тверская")}));
        QCOMPARE(stored.dataRojd, QDate(2026, 12, 15));
        QVERIFY(f->host->storedPicture.has_value());
        QCOMPARE(f->host->storedPicture->kind, picture::PictureKind::Jpeg);

        QVERIFY(!f->form->isVisible());
        // After a successful add the text fields are empty and the photo is gone, but the date
        // stays at the day that was set.
        QCOMPARE(f->form->contactValues(), (store::ContactValues{{}, {}, {}, {}, {}, {}, {}, {}, QDate(2026, 12, 15)}));
        QVERIFY(!f->form->photo().has_value());
    }

    void duplicateKeepsEverything() {
        // With a duplicate name the save stops after the check: no add, the editor stays open and
        // keeps everything.
        f->host->duplicate = true;
        f->open(addCaption());
        const store::ContactValues values = editortest::sampleValues();
        f->form->setContactValues(values);
        f->form->setPhoto(jpegPicture());
        f->click("RzBitBtnSave");

        QCOMPARE(f->host->calls, QStringList{QStringLiteral("isDuplicateName:") + values.fio});
        QVERIFY(f->form->isVisible());
        QCOMPARE(f->form->contactValues(), values);
        QVERIFY(f->form->photo().has_value());
    }

    void editUpdatesWithoutDuplicateCheck() {
        f->host->duplicate = true; // a name another contact has is no obstacle in edit mode
        f->form->setContactValues(editortest::sampleValues());
        f->open(editCaption());
        // Typed after "111", so the stored Tel1 is "111-9".
        editortest::typeText(f->find("RzEditTel1"), QStringLiteral("-9"));
        f->click("RzBitBtnSave");

        QCOMPARE(f->host->calls, QStringList{QStringLiteral("updateContact")});
        QCOMPARE(f->host->storedValues.tel1, QStringLiteral("111-9"));
        QVERIFY(!f->form->isVisible());
        // Edit mode also clears the editor after a successful save.
        QCOMPARE(f->form->contactValues().fio, QString());
    }

    void storeErrorKeepsTheInput_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << addCaption() << QStringLiteral("addContact");
        QTest::newRow("edit") << editCaption() << QStringLiteral("updateContact");
    }
    void storeErrorKeepsTheInput() {
        QFETCH(QString, caption);
        QFETCH(QString, operation);
        // FakeHost throws this after recording the call; the editor shows it as an error box with
        // the same text.
        f->host->failure = QStringLiteral("Нет места на устройстве");
        const store::ContactValues values = editortest::sampleValues();
        f->form->setContactValues(values);
        f->form->setPhoto(jpegPicture());
        f->open(caption);
        f->click("RzBitBtnSave");

        QCOMPARE(f->host->calls.last(), operation);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.front().kind, Kind::Error);
        QCOMPARE(f->messages.shown.front().text, f->host->failure);
        // The editor stays open with the input and the photo unchanged.
        QVERIFY(f->form->isVisible());
        QCOMPARE(f->form->contactValues(), values);
        QVERIFY(f->form->photo().has_value());
    }

    // Every way out clears the texts and the photo but keeps the date, the caption and the mode's look.
    void everyClosingClears_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("close button") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("reject") << 2;
    }
    void everyClosingClears() {
        QFETCH(int, way);
        f->form->setContactValues(editortest::sampleValues());
        f->form->setPhoto(jpegPicture());
        // Values and photo are set before opening in view mode.
        f->open(viewCaption());
        if (way == 0) {
            f->click("RzBitBtnClose");
        } else if (way == 1) {
            f->form->close();
        } else {
            f->form->reject();
        }
        QVERIFY(!f->form->isVisible());
        // Text fields are cleared, but the date set by sampleValues, 1980-05-17, stays.
        QCOMPARE(f->form->contactValues(), (store::ContactValues{{}, {}, {}, {}, {}, {}, {}, {}, QDate(1980, 5, 17)}));
        QVERIFY(!f->form->photo().has_value());
        QCOMPARE(f->form->windowTitle(), viewCaption());
        // View mode's read-only name field stays that way after closing.
        QVERIFY(f->find<QLineEdit>("RzEditFIO")->isReadOnly());
        QVERIFY(f->host->calls.isEmpty());
    }

    void enterAndEscHaveNoMeaning() {
        f->open(addCaption());
        editortest::typeText(f->find("RzEditFIO"), QStringLiteral("Сидоров"));
        // Return and Escape in the name field, and Return on the close button, neither save, close
        // nor clear.
        QTest::keyClick(f->find("RzEditFIO"), Qt::Key_Return);
        QTest::keyClick(f->find("RzEditFIO"), Qt::Key_Escape);
        QTest::keyClick(f->find("RzBitBtnClose"), Qt::Key_Return);
        QVERIFY(f->form->isVisible());
        QVERIFY(f->host->calls.isEmpty());
        QCOMPARE(f->form->contactValues().fio, QStringLiteral("Сидоров"));
    }

private:
    std::unique_ptr<EditorFixture> f;
};

QTEST_MAIN(TestEditorSave)
#include "tst_editor_save.moc"
