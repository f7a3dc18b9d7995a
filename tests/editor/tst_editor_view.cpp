// The editor's three modes as the user sees them: layout, read-only look, cursors, mail links, limits.
#include "EditorFixture.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using editor::AddCaption;
using editor::EditCaption;
using editor::ViewCaption;
using editortest::EditorFixture;

namespace {

const char* const kTextFields[] = {"RzEditFIO",   "RzEditTel1",  "RzEditTel2", "RzEdittel3",
                                   "RzEditMail1", "RzEditMail2", "RzEditMail3"};

// The colour the user sees inside a field, away from its frame and text.
QColor FillColour(QWidget* widget) {
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() - 4, shot.height() - 4);
}

QColor ToolTipColour() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}

} // namespace

class TestEditorView : public QObject {
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void controlsStandWhereTheyShould_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("inForm");
        QTest::newRow("name") << "RzEditFIO" << QRect(160, 24, 209, 21);
        QTest::newRow("phone 3") << "RzEdittel3" << QRect(160, 128, 209, 21);
        QTest::newRow("mail 2") << "RzEditMail2" << QRect(160, 208, 209, 21);
        QTest::newRow("photo box") << "Image1" << QRect(11, 24, 131, 102);
        QTest::newRow("address") << "RzMemoAdr" << QRect(11, 176, 131, 86);
        QTest::newRow("date") << "RzDateTimeEditDataRojd" << QRect(16, 288, 121, 21);
        QTest::newRow("save") << "RzBitBtnSave" << QRect(160, 288, 89, 25);
        QTest::newRow("close") << "RzBitBtnClose" << QRect(280, 288, 91, 25);
        QTest::newRow("add photo") << "RzToolButtonAddFoto" << QRect(32, 128, 25, 25);
        QTest::newRow("remove photo") << "RzToolButtonDelFoto" << QRect(96, 128, 25, 25);
    }
    void controlsStandWhereTheyShould() {
        QFETCH(QString, name);
        QFETCH(QRect, inForm);
        f->Open(AddCaption());
        QWidget* widget = f->Find(name.toLatin1().constData());
        QCOMPARE(QRect(widget->mapTo(f->form.get(), QPoint(0, 0)), widget->size()), inForm);
    }

    void windowIsFixedWithCloseBoxOnly() {
        f->Open(AddCaption());
        QCOMPARE(f->form->size(), QSize(382, 328));
        QCOMPARE(f->form->minimumSize(), f->form->maximumSize());
        const Qt::WindowFlags flags = f->form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(f->Find<QToolButton>("RzToolButtonAddFoto")->toolTip(), QStringLiteral("Загрузить фотографию"));
        QCOMPARE(f->Find<QToolButton>("RzToolButtonDelFoto")->toolTip(), QStringLiteral("Удалить фотографию"));
    }

    void opensCentredOverTheMainWindow() {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 700, 500);
        mainWindow.show();
        editor::ContactEditor form(f->Folder(), f->messages, f->launcher, nullptr, &mainWindow);
        form.setWindowTitle(AddCaption());
        form.show();
        QCOMPARE(form.geometry().center(), mainWindow.geometry().center());
    }

    void tabWalksTheFieldsInOrder() {
        f->Open(AddCaption());
        QCOMPARE(QApplication::focusWidget(), f->Find("RzEditFIO"));
        const QStringList expected = {"RzEditTel1",   "RzEditTel2",   "RzEdittel3", "RzEditMail1",
                                      "RzEditMail2",  "RzEditMail3",  "RzMemoAdr",  "RzDateTimeEditDataRojd",
                                      "RzBitBtnSave", "RzBitBtnClose"};
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // The date field's inner line edit holds the focus for it.
            visited.append(qobject_cast<QDateEdit*>(focus->parentWidget()) ? focus->parentWidget()->objectName()
                                                                           : focus->objectName());
        }
        QCOMPARE(visited, expected);
    }

    void viewModeIsReadOnlyInTheTooltipColour() {
        f->form->setContactValues(editortest::SampleValues());
        f->Open(ViewCaption());
        for (const char* name : kTextFields) {
            auto* edit = f->Find<QLineEdit>(name);
            QVERIFY2(edit->isReadOnly(), name);
            QCOMPARE(FillColour(edit), ToolTipColour());
        }
        QVERIFY(f->Find<QPlainTextEdit>("RzMemoAdr")->isReadOnly());
        QVERIFY(f->Find<QDateEdit>("RzDateTimeEditDataRojd")->isReadOnly());
        QCOMPARE(FillColour(f->Find("RzPanel2")), ToolTipColour());
        for (const char* name : {"RzBitBtnSave", "RzToolButtonAddFoto", "RzToolButtonDelFoto"}) {
            QVERIFY2(f->Find(name)->isHidden(), name);
        }
        QVERIFY(f->Find("RzBitBtnClose")->isVisible());
    }

    void viewModeRefusesTyping() {
        f->form->setContactValues(editortest::SampleValues());
        f->Open(ViewCaption());
        editortest::TypeText(f->Find("RzEditFIO"), QStringLiteral("x"));
        editortest::TypeText(f->Find("RzMemoAdr"), QStringLiteral("x"));
        auto* date = f->Find<QDateEdit>("RzDateTimeEditDataRojd");
        QTest::keyClick(date, Qt::Key_Up);
        // The calendar's drop-down button at the right end of the field stays shut.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(f->form->contactValues(), editortest::SampleValues());
    }

    // A second opening in another mode undoes the look of the first.
    void editModeAfterViewIsEditableAndWhite_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("add") << AddCaption();
        QTest::newRow("edit") << EditCaption();
    }
    void editModeAfterViewIsEditableAndWhite() {
        QFETCH(QString, caption);
        f->Open(ViewCaption());
        f->form->close();
        f->Open(caption);
        for (const char* name : kTextFields) {
            auto* edit = f->Find<QLineEdit>(name);
            QVERIFY2(!edit->isReadOnly(), name);
            QCOMPARE(FillColour(edit), QApplication::palette().color(QPalette::Base));
        }
        QVERIFY(!f->Find<QPlainTextEdit>("RzMemoAdr")->isReadOnly());
        QVERIFY(!f->Find<QDateEdit>("RzDateTimeEditDataRojd")->isReadOnly());
        QCOMPARE(FillColour(f->Find("RzPanel2")), QColor(Qt::white));
        for (const char* name : {"RzBitBtnSave", "RzToolButtonAddFoto", "RzToolButtonDelFoto"}) {
            QVERIFY2(f->Find(name)->isVisible(), name);
        }
        QCOMPARE(QApplication::focusWidget(), f->Find("RzEditFIO"));
    }

    void mailFieldsAreUnderlined() {
        for (const char* name : {"RzEditMail1", "RzEditMail2", "RzEditMail3"}) {
            QVERIFY2(f->Find(name)->font().underline(), name);
        }
        QVERIFY(!f->Find("RzEditFIO")->font().underline());
    }

    // A filled field in view mode shows the hand; an empty one keeps what it had at the last showing.
    void handCursorRule() {
        store::ContactValues values = editortest::SampleValues();
        values.mail3.clear();
        f->form->setContactValues(values);
        f->Open(ViewCaption());
        QCOMPARE(f->Find("RzEditMail1")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f->Find("RzEditMail3")->cursor().shape(), Qt::IBeamCursor);
        f->form->close();

        values.mail1.clear();
        f->form->setContactValues(values);
        f->Open(ViewCaption());
        QCOMPARE(f->Find("RzEditMail1")->cursor().shape(), Qt::PointingHandCursor);
        f->Click("RzEditMail1");
        QVERIFY(f->launcher.openedUrls.isEmpty());
        f->form->close();

        f->Open(EditCaption());
        for (const char* name : {"RzEditMail1", "RzEditMail2", "RzEditMail3"}) {
            QCOMPARE(f->Find(name)->cursor().shape(), Qt::IBeamCursor);
        }
    }

    void clickingAMailField_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("opened");
        const QString odd = QStringLiteral(" Пётр <p@x.ru>?subject=Привет");
        QTest::newRow("view, first") << ViewCaption() << "RzEditMail1"
                                     << "a@b.ru" << QStringList{"mailto:a@b.ru"};
        QTest::newRow("view, second") << ViewCaption() << "RzEditMail2"
                                      << "c@d.ru" << QStringList{"mailto:c@d.ru"};
        QTest::newRow("view, third, as typed")
            << ViewCaption() << "RzEditMail3" << odd << QStringList{QStringLiteral("mailto:") + odd};
        QTest::newRow("view, empty") << ViewCaption() << "RzEditMail2"
                                     << "" << QStringList{};
        QTest::newRow("add") << AddCaption() << "RzEditMail1"
                             << "a@b.ru" << QStringList{};
        QTest::newRow("edit") << EditCaption() << "RzEditMail3"
                              << "a@b.ru" << QStringList{};
    }
    void clickingAMailField() {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, opened);
        store::ContactValues values;
        values.mail1 = QStringLiteral("other1@x.ru");
        values.mail2 = QStringLiteral("other2@x.ru");
        values.mail3 = QStringLiteral("other3@x.ru");
        f->form->setContactValues(values);
        f->Find<QLineEdit>(field.toLatin1().constData())->setText(text);
        f->Open(caption);
        f->Click(field.toLatin1().constData());
        QStringList urls;
        for (const QUrl& url : f->launcher.openedUrls) {
            urls.append(QUrl::fromPercentEncoding(url.toEncoded()));
        }
        QCOMPARE(urls, opened);
    }

    void fieldsStopAtTheirLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::newRow("name") << "RzEditFIO" << 150;
        QTest::newRow("phone 1") << "RzEditTel1" << 50;
        QTest::newRow("phone 3") << "RzEdittel3" << 50;
        QTest::newRow("mail 2") << "RzEditMail2" << 50;
    }
    void fieldsStopAtTheirLimits() {
        QFETCH(QString, field);
        QFETCH(int, limit);
        f->Open(AddCaption());
        auto* edit = f->Find<QLineEdit>(field.toLatin1().constData());
        editortest::TypeText(edit, QString(limit + 1, u'ж'));
        QCOMPARE(edit->text(), QString(limit, u'ж'));
    }

    void fieldsRefuseWhatCodePage1251Lacks_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("name") << "RzEditFIO";
        QTest::newRow("phone") << "RzEditTel2";
        QTest::newRow("mail") << "RzEditMail1";
        QTest::newRow("address") << "RzMemoAdr";
    }
    void fieldsRefuseWhatCodePage1251Lacks() {
        QFETCH(QString, field);
        f->Open(AddCaption());
        // "€" and "№" are in the code page; the Greek letter and the Chinese sign are not.
        editortest::TypeText(f->Find(field.toLatin1().constData()), QStringLiteral("€λ№中ё"));
        const store::ContactValues values = f->form->contactValues();
        const QString typed = field == "RzMemoAdr" ? values.adrLines.join(u'\n')
                                                   : f->Find<QLineEdit>(field.toLatin1().constData())->text();
        QCOMPARE(typed, QStringLiteral("€№ё"));
    }

    void dateFieldKeepsOnlyTheDate() {
        f->form->setDateTime(QDateTime(QDate(2026, 2, 3), QTime(23, 59, 58)));
        f->Open(AddCaption());
        auto* date = f->Find<QDateEdit>("RzDateTimeEditDataRojd");
        QCOMPARE(f->form->contactValues().dataRojd, QDate(2026, 2, 3));
        QCOMPARE(date->dateTime().time(), QTime(0, 0));
        QCOMPARE(date->text(), QStringLiteral("03.02.2026"));
        QVERIFY(date->calendarPopup());
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        QVERIFY(QApplication::activePopupWidget() != nullptr);
        QApplication::activePopupWidget()->close();
    }

    void oldBirthDatesAreNotClamped() {
        store::ContactValues values;
        values.dataRojd = QDate(1899, 12, 30);
        f->form->setContactValues(values);
        QCOMPARE(f->form->contactValues().dataRojd, QDate(1899, 12, 30));
    }

private:
    std::unique_ptr<EditorFixture> f;
};

QTEST_MAIN(TestEditorView)
#include "tst_editor_view.moc"
