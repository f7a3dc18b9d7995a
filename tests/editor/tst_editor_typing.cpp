// What the user types and pastes into the editor's fields, and where the typing starts.
#include "EditorFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

using editor::addCaption;
using editor::editCaption;
using editor::viewCaption;
using editortest::EditorFixture;

namespace {

const QString kEmoji = QStringLiteral("\U0001F600");

QString fieldText(EditorFixture& f, const QString& field) {
    QWidget* widget = f.find(field.toLatin1().constData());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return memo->toPlainText();
    }
    return static_cast<QLineEdit*>(widget)->text();
}

// The date field's inner line edit, where the clicks land.
QLineEdit* dateLine(QDateEdit* date) {
    return date->findChild<QLineEdit*>();
}

// Clicks into the date field's text just after the character at `index`.
void clickDateAt(QDateEdit* date, int index) {
    QLineEdit* line = dateLine(date);
    line->setCursorPosition(index);
    const QPoint at = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    line->setCursorPosition(0);
    QTest::mouseClick(line, Qt::LeftButton, {}, at);
}

} // namespace

class TestEditorTyping : public QObject {
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() {
        f.reset();
        QApplication::clipboard()->clear();
    }

    // An emoji lies outside code page 1251 like any foreign letter: every field refuses it, however
    // it arrives, and keeps the text around it.
    void emojiIsRefusedEverywhere_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("way");
        const char* const fields[] = {"RzMemoAdr", "RzEditFIO", "RzEditTel1"};
        const char* const ways[] = {"one key", "two key halves", "paste"};
        for (const char* field : fields) {
            for (int way = 0; way < 3; ++way) {
                QTest::addRow("%s, %s", field, ways[way]) << QString::fromLatin1(field) << way;
            }
        }
    }
    void emojiIsRefusedEverywhere() {
        QFETCH(QString, field);
        QFETCH(int, way);
        f->open(addCaption());
        QWidget* widget = f->find(field.toLatin1().constData());
        editortest::typeText(widget, QStringLiteral("дом"));
        if (way == 0) {
            // A keyboard or input method hands over the whole character, both halves in one text.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, kEmoji, Qt::NoModifier);
        } else if (way == 1) {
            editortest::typeText(widget, kEmoji);
        } else {
            QApplication::clipboard()->setText(QStringLiteral("1") + kEmoji);
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        }
        editortest::typeText(widget, QStringLiteral("ик"));
        QCOMPARE(fieldText(*f, field), QStringLiteral("домик"));
    }

    // Dates typed as people write them; the field starts from another date.
    void typedDate_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("with dots") << "21.07.1990" << QDate(1990, 7, 21);
        QTest::newRow("digits only") << "21071990" << QDate(1990, 7, 21);
        QTest::newRow("single digits with dots") << "1.7.1990" << QDate(1990, 7, 1);
        QTest::newRow("slashes") << "05/11/2003" << QDate(2003, 11, 5);
        QTest::newRow("dashes") << "30-01-1975" << QDate(1975, 1, 30);
        QTest::newRow("day only") << "09" << QDate(2026, 12, 9);
    }
    void typedDate() {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        f->form->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        f->open(addCaption());
        editortest::typeText(f->find("RzEditFIO"), QStringLiteral("Датов"));
        auto* field = f->find<QDateEdit>("RzDateTimeEditDataRojd");
        f->find("RzMemoAdr")->setFocus();
        QTest::keyClick(f->find("RzMemoAdr"), Qt::Key_Tab); // into the date field, as the user gets there
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, keys);
        QCOMPARE(field->date(), date);
        f->click("RzBitBtnSave");
        QCOMPARE(f->host->storedValues.dataRojd, date);
    }

    // A click into one part of the date and the digits typed replace that part alone.
    void clickIntoAPartAndType_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("day") << 1 << "07" << QDate(1980, 5, 7);
        QTest::newRow("month") << 4 << "03" << QDate(1980, 3, 17);
        QTest::newRow("year") << 8 << "1975" << QDate(1975, 5, 17);
    }
    void clickIntoAPartAndType() {
        QFETCH(int, index);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        f->form->setContactValues(editortest::sampleValues()); // 17.05.1980
        f->open(editCaption());
        auto* field = f->find<QDateEdit>("RzDateTimeEditDataRojd");
        clickDateAt(field, index);
        QTest::keyClicks(field, keys);
        QCOMPARE(field->date(), date);
    }

    // A date the field could not show belongs to the contact it came with: a later contact whose date
    // is stepped down to the field's "no date" gets no date, neither that one nor its text.
    void hiddenDateStaysWithItsContact() {
        store::ContactValues early = editortest::sampleValues();
        early.dataRojd = QDate();
        early.keptDataRojd = store::KeptDate{-657268.0, QDate(50, 6, 15)};
        f->form->setContactValues(early);
        f->open(editCaption());
        auto* field = f->find<QDateEdit>("RzDateTimeEditDataRojd");
        QCOMPARE(field->text(), QStringLiteral("15.06.0050"));
        QCOMPARE(f->form->contactValues().keptDataRojd, early.keptDataRojd);
        f->form->close();

        f->form->setDateTime(QDateTime(QDate(100, 1, 2), QTime(9, 0)));
        f->open(addCaption());
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(field->text(), QStringLiteral("не указана"));
        QVERIFY(!f->form->contactValues().dataRojd.isValid());
        QVERIFY(!f->form->contactValues().keptDataRojd.has_value());
    }

    // Viewing offers nothing to type into: the name is neither selected nor holds the caret.
    void viewModeSelectsNothing_data() {
        QTest::addColumn<bool>("editedBefore");
        QTest::newRow("first opening") << false;
        QTest::newRow("after an edit") << true;
    }
    void viewModeSelectsNothing() {
        QFETCH(bool, editedBefore);
        if (editedBefore) {
            f->form->setContactValues(editortest::sampleValues());
            f->open(editCaption());
            f->form->close();
        }
        f->form->setContactValues(editortest::sampleValues());
        f->open(viewCaption());
        auto* fio = f->find<QLineEdit>("RzEditFIO");
        QVERIFY(!fio->hasSelectedText());
        // The window's focus widget is what a desktop focuses, as if tabbed into, when it activates the
        // window: it must not be the name, which would then be selected whole.
        QCOMPARE(f->form->focusWidget(), f->find("RzBitBtnClose"));
        QVERIFY(!fio->hasFocus());
    }

private:
    std::unique_ptr<EditorFixture> f;
};

QTEST_MAIN(TestEditorTyping)
#include "tst_editor_typing.moc"
