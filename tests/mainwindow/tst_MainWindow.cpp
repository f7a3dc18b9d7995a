/*
 * Drives the main window through WindowFixture: start or create it with records built by
 * fixture::live, then read back captions, selection, widget geometry, fonts and painted pixels.
 * Messages the window raises are collected by FakeMessageService and compared as kinds and texts.
 * The cases cover first start in an empty folder, the fixed layout found by object name, tab
 * order, sorting and row colours, the search box, the duplicate-name check, editor creation and
 * the command buttons. Controls are looked up by their object names, so renaming one breaks these
 * tests.
 */
#include "BookFixture.h"
#include "ContactListView.h"
#include "FakeMessageService.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Each record takes its index in the list as its slot. In kPeople " Борисов Борис" is fifth, so it
// gets slot 4.
std::vector<contacts::ContactRecord> Records(const QStringList& names) {
    std::vector<contacts::ContactRecord> records;
    for (const QString& name : names) {
        records.push_back(fixture::live(name, static_cast<std::int32_t>(records.size())));
    }
    return records;
}

// The names are deliberately unsorted, and one starts with a blank, which must sort first.
const QStringList kPeople{"Сидоров Пётр", "Иванов Иван", "Петров Пётр", "Иванова Анна", " Борисов Борис"};

// Zero-padding to three digits ("Имя 000" to "Имя 059") makes text order match numeric order, so
// the row equals the number.
QStringList numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names.append(QString("Имя %1").arg(i, 3, 10, QChar('0')));
    }
    return names;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // With no records, the base file and Setting.dat are created empty next to a Photos folder.
    // All four record-dependent buttons are off, while add, settings and about stay usable and the
    // search box has the focus.
    void firstStartInAnEmptyFolder() {
        WindowFixture f;
        f.start({}, false);
        QCOMPARE(f.window->windowTitle(), QString("Vellumar v4.0"));
        QCOMPARE(QFileInfo(f.basePath()).size(), 0);
        QCOMPARE(QFileInfo(f.folderPath() + "/Setting.dat").size(), 0);
        QVERIFY(QFileInfo(f.folderPath() + "/Photos").isDir());
        QVERIFY(f.captions().isEmpty());
        QCOMPARE(f.recordButtonsEnabled(), (QList<bool>{false, false, false, false}));
        for (const char* name : {"RzBitBtnAdd", "RzBitBtnSet", "RzBitBtnAbaut"}) {
            QVERIFY2(f.buttonNamed(name)->isEnabled(), name);
        }
        QCOMPARE(QApplication::focusWidget(), f.search());
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The program makes its editor when an editor button is first clicked, once.
    void editorMadeOnFirstUseOnly() {
        // Clearing the editor makes the window go through the factory. The factory counts its
        // calls and hands back the fixture's editor, so two adds must call it exactly once.
        WindowFixture f;
        f.create({fixture::live("Иванов Иван", 0)});
        int made = 0;
        f.window->setEditor(nullptr);
        f.window->setEditorFactory([&] {
            ++made;
            return f.editor.get();
        });
        f.show();
        QCOMPARE(made, 0);

        f.addThroughEditor("Петров Пётр");
        f.addThroughEditor("Сидоров Пётр");

        QCOMPARE(made, 1);
        QCOMPARE(f.captions(), (QStringList{"Иванов Иван", "Петров Пётр", "Сидоров Пётр"}));
    }

    // A failed first-start creation is reported, ends the creation there, and the window still comes up.
    void firstStartFailureIsReportedAndTheStartGoesOn() {
        WindowFixture f;
        // A directory named Base.dat blocks creating the base file, so the first start must fail
        // there.
        QVERIFY(QDir(f.folderPath()).mkdir("Base.dat"));
        f.start({}, false);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.first().kind, platform::FakeMessageService::Kind::Error);
        QVERIFY(!f.messages.shown.first().text.isEmpty());
        // Setting.dat missing shows that creation stopped at the failed base file.
        QVERIFY(!QFileInfo::exists(f.folderPath() + "/Setting.dat"));
        QVERIFY(f.window->isVisible());
        QVERIFY(f.captions().isEmpty());
    }

    void windowHasAFixedSizeAndNoMaximiseBox() {
        WindowFixture f;
        f.start({});
        // Equal minimum and maximum sizes pin the window at 405×367.
        QCOMPARE(f.window->size(), QSize(405, 367));
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
        QVERIFY(!f.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(f.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    // Geometries are relative to each control's parent frame. That is why settings and about sit
    // at y 21 and 61 inside the lower frame.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("search") << "RzEditSearsh" << QRect(8, 16, 257, 21) << QString();
        QTest::newRow("list") << "RzListView1" << QRect(8, 16, 258, 257) << QString();
        QTest::newRow("add") << "RzBitBtnAdd" << QRect(8, 16, 97, 25) << "Добавить";
        QTest::newRow("change") << "RzBitBtnChange" << QRect(8, 56, 97, 25) << "Изменить";
        QTest::newRow("view") << "RzBitBtnView" << QRect(8, 96, 99, 25) << "Посмотреть";
        QTest::newRow("delete") << "RzBitBtnDel" << QRect(8, 136, 99, 25) << "Удалить";
        QTest::newRow("reports") << "RzBitBtnPrint" << QRect(8, 176, 99, 25) << "Отчёты";
        QTest::newRow("settings") << "RzBitBtnSet" << QRect(8, 21, 99, 25) << "Настройки";
        QTest::newRow("about") << "RzBitBtnAbaut" << QRect(8, 61, 99, 25) << "О программе";
        QTest::newRow("progress") << "RzProgressBar1" << QRect(0, 354, 405, 13) << QString();
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        WindowFixture f;
        f.start({});
        QWidget* control = f.window->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        // Only push buttons carry a caption and an icon; the search box, list and progress bar are
        // checked for geometry alone.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(!button->icon().isNull());
        }
    }

    void frames() {
        WindowFixture f;
        f.start({});
        QMap<QString, QRect> frames;
        // Frames are keyed by title plus position because the two button frames have no title and
        // would clash.
        for (QGroupBox* frame : f.window->findChildren<QGroupBox*>()) {
            frames.insert(frame->title() + QString("@%1").arg(frame->x()) + QString(",%1").arg(frame->y()),
                          frame->geometry());
        }
        QCOMPARE(frames.value("Поиск записи@8,8"), QRect(8, 8, 273, 49));
        QCOMPARE(frames.value("Список записей@8,64"), QRect(8, 64, 273, 281));
        QCOMPARE(frames.value("@286,9"), QRect(286, 9, 113, 216));
        QCOMPARE(frames.value("@286,240"), QRect(286, 240, 113, 105));
        QCOMPARE(f.search()->maxLength(), 150);
        QVERIFY(f.window->findChild<QProgressBar*>("RzProgressBar1")->isHidden());
    }

    void tabOrder() {
        WindowFixture f;
        f.start(Records(kPeople));
        const QStringList expected{"RzListView1",   "RzBitBtnAdd", "RzBitBtnChange", "RzBitBtnView", "RzBitBtnDel",
                                   "RzBitBtnPrint", "RzBitBtnSet", "RzBitBtnAbaut",  "RzEditSearsh"};
        QStringList seen;
        // The window starts with the focus in the search box. Each Tab moves on once, and the
        // ninth wraps back to the search box.
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(seen, expected);
    }

    void listIsSortedAndFirstSelected() {
        WindowFixture f;
        f.start(Records(kPeople));
        QCOMPARE(f.captions(),
                 (QStringList{" Борисов Борис", "Иванов Иван", "Иванова Анна", "Петров Пётр", "Сидоров Пётр"}));
        QCOMPARE(f.selectedCaption(), QString(" Борисов Борис"));
        QCOMPARE(f.recordButtonsEnabled(), (QList<bool>{true, true, true, true}));
        // Column 1 holds the slot and is hidden, while column 2 is squeezed to one pixel. Only the
        // caption column shows.
        QCOMPARE(f.list()->model()->columnCount(), 3);
        QVERIFY(f.list()->isColumnHidden(1));
        QCOMPARE(f.list()->columnWidth(2), 1);
        QVERIFY(f.list()->showGrid());
    }

    // Stripes by position, the selected row sky blue although the search box has the focus.
    void rowsAreStripedAndSelectionIsSkyBlue() {
        WindowFixture f;
        f.start(Records(kPeople));
        QVERIFY(!f.list()->hasFocus());
        // Each row is sampled at x 200, halfway down. Row 0 is selected and must be sky blue
        // although the focus is elsewhere, and then rows alternate cream and white by position.
        const QImage shot = f.list()->viewport()->grab().toImage();
        const int height = f.list()->rowHeight(0);
        const QList<QColor> expected{QColor(166, 202, 240), QColor(255, 251, 240), Qt::white, QColor(255, 251, 240),
                                     Qt::white};
        for (int row = 0; row < expected.size(); ++row) {
            QCOMPARE(shot.pixelColor(200, row * height + height / 2), expected.at(row));
        }
        // rowColour(row, selected) gives the cream for odd row 7 and the sky blue once the row is
        // selected.
        QCOMPARE(mainwindow::rowColour(7, false), QColor(255, 251, 240));
        QCOMPARE(mainwindow::rowColour(7, true), QColor(166, 202, 240));
    }

    // A name wider than the list ends in "…" instead of a letter cut in half at the edge: the last marks
    // drawn in its row are the three dots on the baseline, with nothing above them.
    void longNameEndsInAnEllipsis() {
        WindowFixture f;
        // The second name is one letter repeated 60 times, far wider than the column.
        f.start(Records({"Анна", QString(60, QChar(0x0428))}));
        const QImage shot = f.list()->viewport()->grab().toImage();
        const int top = f.list()->rowViewportPosition(1);
        const int height = f.list()->rowHeight(1);
        auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 100; };
        // Finds the rightmost pixel column with any dark pixel (gray below 100) inside row 1's
        // band.
        int lastInk = -1;
        for (int x = 0; x < f.list()->columnWidth(0); ++x) {
            for (int y = top; y < top + height; ++y) {
                lastInk = dark(x, y) ? x : lastInk;
            }
        }
        QVERIFY(lastInk > 0);
        QVERIFY2(lastInk < f.list()->columnWidth(0) - 2, "the name runs into the edge");
        // The last seven columns of ink may only be dark in the lower half of the row, where the
        // dots of an ellipsis sit.
        for (int x = lastInk - 6; x <= lastInk; ++x) {
            for (int y = top; y < top + height / 2; ++y) {
                QVERIFY2(!dark(x, y), qPrintable(QString("ink above the baseline at %1,%2").arg(x).arg(y - top)));
            }
        }
    }

    // The main window, its list, the editor and the application's message boxes share one face and size.
    void everyWindowUsesOneFace() {
        WindowFixture f;
        f.start(Records(kPeople));
        // Every part is compared with the window's own font family and pixel size.
        QCOMPARE(QFontInfo(f.window->font()).family(), QString("Liberation Sans"));
        const QFontInfo face(f.window->font());
        const QList<QWidget*> parts{f.list(), f.search(), f.buttonNamed("RzBitBtnAdd")};
        for (const QWidget* widget : parts) {
            QCOMPARE(QFontInfo(widget->font()).family(), face.family());
            QCOMPARE(QFontInfo(widget->font()).pixelSize(), face.pixelSize());
        }
        // The check runs when the Add button shows the editor. The showing count proves the
        // callback actually ran.
        f.whenEditorShown([&](editor::ContactEditor& editor) {
            QCOMPARE(QFontInfo(editor.font()).family(), face.family());
            QCOMPARE(QFontInfo(editor.font()).pixelSize(), face.pixelSize());
        });
        QTest::mouseClick(f.buttonNamed("RzBitBtnAdd"), Qt::LeftButton);
        QCOMPARE(f.editorShowings, 1);
    }

    void search_data() {
        // Matching is on the start of a caption, ignoring letter case and the blanks at both ends
        // of the typed text. Rows whose expected selection equals the start are misses, and a miss
        // leaves the selection where it was.
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("start of a surname") << "Сидоров Пётр"
                                            << "иван"
                                            << "Иванов Иван";
        QTest::newRow("any letter case") << "Сидоров Пётр"
                                         << "ИВАНОВА"
                                         << "Иванова Анна";
        QTest::newRow("blanks at the ends") << "Сидоров Пётр"
                                            << "  петр "
                                            << "Петров Пётр";
        QTest::newRow("caption with a leading blank") << "Сидоров Пётр"
                                                      << "борисов"
                                                      << " Борисов Борис";
        QTest::newRow("middle of a name") << "Иванов Иван"
                                          << "пётр"
                                          << "Иванов Иван";
        QTest::newRow("first name") << "Сидоров Пётр"
                                    << "анна"
                                    << "Сидоров Пётр";
        QTest::newRow("punctuation counts") << "Сидоров Пётр"
                                            << "иванов-"
                                            << "Сидоров Пётр";
        QTest::newRow("longer than the name") << "Сидоров Пётр"
                                              << "Петров Пётр Петрович"
                                              << "Сидоров Пётр";
        QTest::newRow("only blanks") << "Сидоров Пётр"
                                     << "   "
                                     << "Сидоров Пётр";
    }

    void search() {
        QFETCH(QString, startAt);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        WindowFixture f;
        f.start(Records(kPeople));
        f.selectCaption(startAt);
        QCOMPARE(f.selectedCaption(), startAt);
        // The whole text at once, then one key release, so no shorter prefix is searched on the way.
        f.search()->setText(typed);
        QTest::keyClick(f.search(), Qt::Key_End);
        QCOMPARE(f.selectedCaption(), selected);
    }

    // The search text is still "пет" after the row is changed by hand. An arrow key in the search
    // box runs the search again and selects Петров once more.
    void arrowKeyInTheSearchBoxSearchesAgain() {
        WindowFixture f;
        f.start(Records(kPeople));
        typeText(f.search(), "пет");
        f.selectCaption("Иванов Иван");
        f.search()->setFocus();
        QTest::keyClick(f.search(), Qt::Key_Left);
        QCOMPARE(f.selectedCaption(), QString("Петров Пётр"));
    }

    // A match in the middle of a long list scrolls to the top of the view. A match near the end
    // leaves the bar at its maximum with the row in view, and a five-row list has nothing to
    // scroll.
    void scrollToSelected_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("atTop");
        QTest::newRow("middle goes to the top") << 60 << "имя 020" << 20 << true;
        QTest::newRow("near the end stands at the end") << 60 << "имя 058" << 58 << false;
        QTest::newRow("short list does not move") << 5 << "имя 003" << 3 << false;
    }

    void scrollToSelected() {
        QFETCH(int, count);
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(bool, atTop);
        WindowFixture f;
        f.start(Records(numbered(count)));
        typeText(f.search(), typed);
        // Typing selects the row whose number was typed, because numbered pads the names.
        QCOMPARE(f.list()->selectionModel()->selectedRows().first().row(), row);
        QScrollBar* bar = f.list()->verticalScrollBar();
        if (atTop) {
            QCOMPARE(f.list()->rowAt(0), row);
        } else {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(f.list()->rowAt(0) < row || row == 0 || bar->maximum() == 0);
            QVERIFY(f.list()->viewport()->rect().contains(f.list()->visualRect(f.list()->model()->index(row, 0))));
        }
    }

    // The check ignores letter case, dots, hyphens, slashes, underscores, commas and plain blanks.
    // Tabs, no-break spaces and Ё against Е still count as different. Two names made only of
    // ignored characters compare equal to each other.
    void duplicate_data() {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("letter case and dots") << "Иванов И.И."
                                              << "иванов ии" << true;
        QTest::newRow("hyphen and slash") << "Иванов И.И."
                                          << "ИВАНОВ-И/И" << true;
        QTest::newRow("blanks at the ends") << "Иванов И.И."
                                            << "  Иванов И.И.  " << true;
        QTest::newRow("underscore and comma") << "Иванов И.И."
                                              << "Иванов_И,И" << true;
        QTest::newRow("tab inside") << "Иванов И.И."
                                    << "Иванов\tИ.И." << false;
        QTest::newRow("no-break space") << "Иванов И.И."
                                        << "Иванов\u00A0И.И." << false;
        QTest::newRow("Е against Ё") << "Ежов"
                                     << "Ёжов" << false;
        QTest::newRow("other letter") << "Иванов И.И."
                                      << "Иванова И.И." << false;
        QTest::newRow("only ignored characters, both") << "..."
                                                       << "---" << true;
        QTest::newRow("only ignored characters, one") << "Иванов"
                                                      << "---" << false;
    }

    void duplicate() {
        QFETCH(QString, listed);
        QFETCH(QString, candidate);
        QFETCH(bool, duplicate);
        WindowFixture f;
        f.start(Records({listed}));
        // isDuplicateName returns the result, duplicateName() reports the same flag afterwards,
        // and a duplicate also raises one message with that exact text.
        QCOMPARE(f.window->isDuplicateName(candidate), duplicate);
        QCOMPARE(f.window->duplicateName(), duplicate);
        QCOMPARE(f.messageTexts(), duplicate ? QStringList{"Такая запись уже существует!"} : QStringList{});
    }

    // The flag belongs to the last check only: an empty list never reports a duplicate.
    void duplicateFlagIsClearedOnEveryCheck() {
        WindowFixture f;
        f.start(Records({"Иванов"}));
        QVERIFY(f.window->isDuplicateName("иванов"));
        // The queued Yes answers the delete confirmation, leaving an empty list for the second
        // check.
        f.messages.queueAnswer(platform::Answer::Yes);
        QTest::mouseClick(f.buttonNamed("RzBitBtnDel"), Qt::LeftButton);
        QVERIFY(f.captions().isEmpty());
        QVERIFY(!f.window->isDuplicateName("иванов"));
    }

    void commandButtonsRunTheirHandlers() {
        WindowFixture f;
        f.start(Records(kPeople));
        QStringList ran;
        for (const char* name : {"RzBitBtnPrint", "RzBitBtnSet", "RzBitBtnAbaut"}) {
            // Before any handlers are set, these clicks must do nothing rather than fail.
            QTest::mouseClick(f.buttonNamed(name), Qt::LeftButton); // nothing set yet: nothing happens
        }
        f.window->setCommandHandlers([&] { ran << "print"; }, [&] { ran << "settings"; }, [&] { ran << "about"; });
        for (const char* name : {"RzBitBtnPrint", "RzBitBtnSet", "RzBitBtnAbaut"}) {
            QTest::mouseClick(f.buttonNamed(name), Qt::LeftButton);
        }
        QCOMPARE(ran, (QStringList{"print", "settings", "about"}));
        // The selected row is " Борисов Борис", fifth in kPeople, so its slot from Records is 4.
        QCOMPARE(f.window->selectedSlot(), 4);
        QVERIFY(f.window->hasSelection());
        QCOMPARE(f.window->progressBar()->objectName(), QString("RzProgressBar1"));
    }

    void searchBoxRefusesCharactersOutsideTheCodePage() {
        WindowFixture f;
        f.start({});
        // A character outside code page 1251 is dropped as it is typed, and the letters around it
        // stay.
        typeText(f.search(), QString("аб\u4E2Dв"));
        QCOMPARE(f.search()->text(), QString("абв"));
    }
};

// The window needs widgets, so this test uses a full application, unlike the model test.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
