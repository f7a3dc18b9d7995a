// The editor's three modes as the user sees them: layout, read-only look, cursors, mail links, limits.
#include "EditorFixture.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using editor::addCaption;
using editor::editCaption;
using editor::viewCaption;
using editortest::EditorFixture;

namespace {

// The seven single-line fields, checked one by one for read-only state and fill colour. The names
// must match the form's objectName exactly, "RzEdittel3" included.
const char* const kTextFields[] = {"RzEditFIO",   "RzEditTel1",  "RzEditTel2", "RzEdittel3",
                                   "RzEditMail1", "RzEditMail2", "RzEditMail3"};

// The colour the user sees inside a field, away from its frame and text.
QColor fillColour(QWidget* widget) {
    // grab() paints the widget off-screen, so the test does not depend on window stacking. On a
    // 209 × 21 field the sample is taken at (205, 17).
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() - 4, shot.height() - 4);
}

// View mode paints with the palette's tooltip base, so the expected colour is read from the
// current palette rather than fixed.
QColor toolTipColour() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}

} // namespace

// Each test function and each data row gets a new fixture, so only a test that reopens the form on
// purpose carries state from one mode into the next.
class TestEditorView : public QObject {
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void controlsStandWhereTheyShould_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("inForm");
        // Rectangles are x, y, width, height in the form's own coordinates.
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
        f->open(addCaption());
        QWidget* widget = f->find(name.toLatin1().constData());
        // mapTo gives the widget's top-left relative to the form through every panel between them,
        // so a moved parent fails the row as well.
        QCOMPARE(QRect(widget->mapTo(f->form.get(), QPoint(0, 0)), widget->size()), inForm);
    }

    void windowIsFixedWithCloseBoxOnly() {
        f->open(addCaption());
        QCOMPARE(f->form->size(), QSize(382, 328));
        // Equal minimum and maximum sizes leave the user nothing to resize.
        QCOMPARE(f->form->minimumSize(), f->form->maximumSize());
        const Qt::WindowFlags flags = f->form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Neither minimise nor maximise may be offered.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(f->find<QToolButton>("RzToolButtonAddFoto")->toolTip(), QStringLiteral("Загрузить фотографию"));
        QCOMPARE(f->find<QToolButton>("RzToolButtonDelFoto")->toolTip(), QStringLiteral("Удалить фотографию"));
    }

    void opensCentredOverTheMainWindow() {
        // A real, shown main window gives the editor something to centre over. For 100, 80, 700 ×
        // 500, QRect's centre is ((100 + 799) / 2, (80 + 579) / 2) = (449, 329).
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 700, 500);
        mainWindow.show();
        // Built here rather than through the fixture so that the main window is its parent.
        editor::ContactEditor form(f->folderPath(), f->messages, f->launcher, nullptr, &mainWindow);
        form.setWindowTitle(addCaption());
        form.show();
        QCOMPARE(form.geometry().center(), mainWindow.geometry().center());
    }

    void tabWalksTheFieldsInOrder() {
        f->open(addCaption());
        QCOMPARE(QApplication::focusWidget(), f->find("RzEditFIO"));
        const QStringList expected = {"RzEditTel1",   "RzEditTel2",   "RzEdittel3", "RzEditMail1",
                                      "RzEditMail2",  "RzEditMail3",  "RzMemoAdr",  "RzDateTimeEditDataRojd",
                                      "RzBitBtnSave", "RzBitBtnClose"};
        QStringList visited;
        // One Tab per expected name, each sent to whatever holds the focus. The first Tab
        // therefore leaves the name field.
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // The date field's inner line edit holds the focus for it.
            visited.append(qobject_cast<QDateEdit*>(focus->parentWidget()) ? focus->parentWidget()->objectName()
                                                                           : focus->objectName());
        }
        // The list has to match in both order and length, so an extra or skipped stop fails.
        QCOMPARE(visited, expected);
    }

    void viewModeIsReadOnlyInTheTooltipColour() {
        // Sample values fill the fields, so read-only state is checked on real text.
        f->form->setContactValues(editortest::sampleValues());
        f->open(viewCaption());
        for (const char* name : kTextFields) {
            auto* edit = f->find<QLineEdit>(name);
            QVERIFY2(edit->isReadOnly(), name);
            QCOMPARE(fillColour(edit), toolTipColour());
        }
        QVERIFY(f->find<QPlainTextEdit>("RzMemoAdr")->isReadOnly());
        QVERIFY(f->find<QDateEdit>("RzDateTimeEditDataRojd")->isReadOnly());
        // The panel behind the fields takes the tooltip colour too.
        QCOMPARE(fillColour(f->find("RzPanel2")), toolTipColour());
        // Every control that could change the contact is hidden; only Close is left.
        for (const char* name : {"RzBitBtnSave", "RzToolButtonAddFoto", "RzToolButtonDelFoto"}) {
            QVERIFY2(f->find(name)->isHidden(), name);
        }
        QVERIFY(f->find("RzBitBtnClose")->isVisible());
    }

    void viewModeRefusesTyping() {
        f->form->setContactValues(editortest::sampleValues());
        f->open(viewCaption());
        editortest::typeText(f->find("RzEditFIO"), QStringLiteral("x"));
        editortest::typeText(f->find("RzMemoAdr"), QStringLiteral("x"));
        auto* date = f->find<QDateEdit>("RzDateTimeEditDataRojd");
        // In an editable field, Up would step the date.
        QTest::keyClick(date, Qt::Key_Up);
        // The calendar's drop-down button at the right end of the field stays shut.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        // No popup means the calendar did not open.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // Comparing with the full sample proves that none of the typing, the key or the click
        // reached the stored values.
        QCOMPARE(f->form->contactValues(), editortest::sampleValues());
    }

    // A second opening in another mode undoes the look of the first.
    void editModeAfterViewIsEditableAndWhite_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("add") << addCaption();
        QTest::newRow("edit") << editCaption();
    }
    void editModeAfterViewIsEditableAndWhite() {
        QFETCH(QString, caption);
        // The same form is opened in view mode, closed, and then reopened in the row's mode.
        f->open(viewCaption());
        f->form->close();
        f->open(caption);
        for (const char* name : kTextFields) {
            auto* edit = f->find<QLineEdit>(name);
            QVERIFY2(!edit->isReadOnly(), name);
            // Fields go back to the palette's Base colour, and the panel is compared with plain
            // white.
            QCOMPARE(fillColour(edit), QApplication::palette().color(QPalette::Base));
        }
        QVERIFY(!f->find<QPlainTextEdit>("RzMemoAdr")->isReadOnly());
        QVERIFY(!f->find<QDateEdit>("RzDateTimeEditDataRojd")->isReadOnly());
        QCOMPARE(fillColour(f->find("RzPanel2")), QColor(Qt::white));
        for (const char* name : {"RzBitBtnSave", "RzToolButtonAddFoto", "RzToolButtonDelFoto"}) {
            QVERIFY2(f->find(name)->isVisible(), name);
        }
        // Editing modes put the caret back in the name field.
        QCOMPARE(QApplication::focusWidget(), f->find("RzEditFIO"));
    }

    void mailFieldsAreUnderlined() {
        // Checked without opening the form, so the underline does not depend on the mode.
        for (const char* name : {"RzEditMail1", "RzEditMail2", "RzEditMail3"}) {
            QVERIFY2(f->find(name)->font().underline(), name);
        }
        QVERIFY(!f->find("RzEditFIO")->font().underline());
    }

    // A filled field in view mode shows the hand; an empty one keeps what it had at the last showing.
    void handCursorRule() {
        store::ContactValues values = editortest::sampleValues();
        // Mail 3 is empty at the first view, so it never gets the hand.
        values.mail3.clear();
        f->form->setContactValues(values);
        f->open(viewCaption());
        QCOMPARE(f->find("RzEditMail1")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f->find("RzEditMail3")->cursor().shape(), Qt::IBeamCursor);
        f->form->close();

        values.mail1.clear();
        f->form->setContactValues(values);
        f->open(viewCaption());
        // Mail 1 was filled at the previous view, so it keeps the hand even now that it is empty.
        // The click that follows shows that an empty field opens nothing, whatever its cursor.
        QCOMPARE(f->find("RzEditMail1")->cursor().shape(), Qt::PointingHandCursor);
        f->click("RzEditMail1");
        QVERIFY(f->launcher.openedUrls.isEmpty());
        f->form->close();

        f->open(editCaption());
        // In edit mode every mail field shows the text cursor, filled or not.
        for (const char* name : {"RzEditMail1", "RzEditMail2", "RzEditMail3"}) {
            QCOMPARE(f->find(name)->cursor().shape(), Qt::IBeamCursor);
        }
    }

    void clickingAMailField_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("opened");
        // A leading space, a display name, angle brackets and a query part. The link must carry
        // this text exactly as typed after "mailto:".
        const QString odd = QStringLiteral(" Пётр <p@x.ru>?subject=Привет");
        QTest::newRow("view, first") << viewCaption() << "RzEditMail1"
                                     << "a@b.ru" << QStringList{"mailto:a@b.ru"};
        QTest::newRow("view, second") << viewCaption() << "RzEditMail2"
                                      << "c@d.ru" << QStringList{"mailto:c@d.ru"};
        QTest::newRow("view, third, as typed")
            << viewCaption() << "RzEditMail3" << odd << QStringList{QStringLiteral("mailto:") + odd};
        // An empty field opens nothing, even in view mode.
        QTest::newRow("view, empty") << viewCaption() << "RzEditMail2"
                                     << "" << QStringList{};
        // Add and edit modes never open links.
        QTest::newRow("add") << addCaption() << "RzEditMail1"
                             << "a@b.ru" << QStringList{};
        QTest::newRow("edit") << editCaption() << "RzEditMail3"
                              << "a@b.ru" << QStringList{};
    }
    void clickingAMailField() {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, opened);
        store::ContactValues values;
        // The other mail fields hold other addresses, so a link taken from the wrong field would
        // show as a different URL.
        values.mail1 = QStringLiteral("other1@x.ru");
        values.mail2 = QStringLiteral("other2@x.ru");
        values.mail3 = QStringLiteral("other3@x.ru");
        f->form->setContactValues(values);
        // Only the clicked field's text is replaced after the values are loaded.
        f->find<QLineEdit>(field.toLatin1().constData())->setText(text);
        f->open(caption);
        f->click(field.toLatin1().constData());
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
        f->open(addCaption());
        auto* edit = f->find<QLineEdit>(field.toLatin1().constData());
        // 'ж' is in code page 1251, so only the length can stop it. For the name, 151 are typed
        // and 150 kept.
        editortest::typeText(edit, QString(limit + 1, u'ж'));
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
        f->open(addCaption());
        // "€" and "№" are in the code page; the Greek letter and the Chinese sign are not.
        editortest::typeText(f->find(field.toLatin1().constData()), QStringLiteral("€λ№中ё"));
        const store::ContactValues values = f->form->contactValues();
        // The address is read from the contact's lines joined by newlines, not from the memo
        // widget.
        const QString typed = field == "RzMemoAdr" ? values.adrLines.join(u'\n')
                                                   : f->find<QLineEdit>(field.toLatin1().constData())->text();
        QCOMPARE(typed, QStringLiteral("€№ё"));
    }

    void dateFieldKeepsOnlyTheDate() {
        // The time is close to midnight, to show that only the date is kept and is not carried
        // into the next day.
        f->form->setDateTime(QDateTime(QDate(2026, 2, 3), QTime(23, 59, 58)));
        f->open(addCaption());
        auto* date = f->find<QDateEdit>("RzDateTimeEditDataRojd");
        QCOMPARE(f->form->contactValues().dataRojd, QDate(2026, 2, 3));
        QCOMPARE(date->dateTime().time(), QTime(0, 0));
        // Shown as day.month.year with leading zeros.
        QCOMPARE(date->text(), QStringLiteral("03.02.2026"));
        QVERIFY(date->calendarPopup());
        // In add mode, a click near the right edge opens the calendar, unlike in view mode.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        QVERIFY(QApplication::activePopupWidget() != nullptr);
        // The popup is closed so that none is left open when the fixture is torn down.
        QApplication::activePopupWidget()->close();
    }

    void oldBirthDatesAreNotClamped() {
        store::ContactValues values;
        // Set and read back without opening the form; the date must come back unchanged.
        values.dataRojd = QDate(1899, 12, 30);
        f->form->setContactValues(values);
        QCOMPARE(f->form->contactValues().dataRojd, QDate(1899, 12, 30));
    }

private:
    std::unique_ptr<EditorFixture> f;
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestEditorView)
#include "tst_editor_view.moc"
