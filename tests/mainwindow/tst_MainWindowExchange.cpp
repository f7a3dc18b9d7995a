/*
 * Drives the main window's list menu and file drops through a WindowFixture, and checks vCard
 * import and vCard and CSV export as a user would see them. A FakeFileChooser member answers the
 * open and save dialogs with preset paths and records each request it gets; it is reset before
 * every test. Each test opens the context menu by emitting the list's request signal and triggers
 * an action by its object name. It then checks the list captions, the selection, the summary text,
 * the messages shown and the files written.
 */
#include "BookFixture.h"
#include "FakeFileChooser.h"
#include "WindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

namespace {

// Builds a path inside the vcard folder of the sample data directory, which the VELLUMAR_TEST_DATA
// build define supplies as a string literal.
QString sample(const QString& name) {
    return QStringLiteral(VELLUMAR_TEST_DATA "/vcard/") + name;
}

// Returns the whole file, or an empty array if it cannot be opened, so a missing export fails the
// later comparisons instead of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The list's menu and dropped files, as a user meets them: the import lands in the sorted list and can be
// found at once; the exports write what the list shows.
class MainWindowExchangeTest : public QObject {
    Q_OBJECT

private:
    // Holds the preset answers and the log of dialog requests. All tests share it, so init
    // replaces it to keep answers and log entries from passing between tests.
    platform::FakeFileChooser chooser_;

    // Emitting the list's customContextMenuRequested signal brings up the window's menu, which is
    // then found by its object name "listMenu".
    QMenu* openListMenu(WindowFixture& fixture) {
        QTableView* list = fixture.list();
        emit list->customContextMenuRequested(QPoint(5, 5));
        auto* menu = fixture.window->findChild<QMenu*>(QStringLiteral("listMenu"));
        // QVERIFY returns from the enclosing function when it fails and needs a void return type,
        // so it is wrapped in a lambda inside this pointer-returning helper.
        [&] { QVERIFY(menu && menu->isVisible()); }();
        return menu;
    }

    void trigger(WindowFixture& fixture, const char* action) {
        QMenu* menu = openListMenu(fixture);
        auto* item = menu->findChild<QAction*>(QString::fromLatin1(action));
        // The action must exist and be enabled, so an export left disabled fails here instead of
        // silently doing nothing.
        QVERIFY(item && item->isEnabled());
        // The menu is hidden before the action runs, so it is closed as it would be after a real
        // choice.
        menu->hide();
        item->trigger();
    }

    // Returns an empty string when there is no summary box, and cancelledDialogsWriteNothing
    // relies on that.
    QString summaryShown(WindowFixture& fixture) {
        auto* text = fixture.window->findChild<QPlainTextEdit*>(QStringLiteral("summaryText"));
        return text ? text->toPlainText() : QString();
    }

private slots:
    // QtTest calls init before each test function, so every test starts with no preset files and
    // an empty request log.
    void init() { chooser_ = platform::FakeFileChooser(); }

    void menuImportAddsSortedFindableContacts() {
        WindowFixture fixture;
        // One existing contact makes the import merge into a non-empty list and re-sort it: both
        // imported names sort ahead of it.
        fixture.start({fixture::live(QStringLiteral("Яковлев"), 0)});
        fixture.window->setExchange(&chooser_, nullptr);
        chooser_.filesToOpen = {sample(QStringLiteral("outlook-2.1-cp1251.vcf"))};
        trigger(fixture, "importVCard");
        QCOMPARE(chooser_.asked.size(), 1);
        // The open dialog is asked exactly once, and its filter offers *.vcf files.
        QVERIFY(chooser_.asked.first().filter.contains(QStringLiteral("*.vcf")));
        QCOMPARE(fixture.captions(), (QStringList{"Кузнецова Ольга", "Сидоров Николай Ильич", "Яковлев"}));
        QVERIFY(summaryShown(fixture).startsWith(QStringLiteral("Прочитано карточек: 2. Добавлено контактов: 2.")));
        // A lower-case prefix finds an imported contact right away, which shows the search already
        // knows the new names.
        fixture.window->findByPrefix(QStringLiteral("сид"));
        QCOMPARE(fixture.selectedCaption(), QStringLiteral("Сидоров Николай Ильич"));
        QVERIFY(!fixture.recordButtonsEnabled().contains(false));
    }

    void droppedVCardFilesAreImported() {
        WindowFixture fixture;
        fixture.start({}, true);
        fixture.window->setExchange(&chooser_, nullptr);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(sample(QStringLiteral("iphone-3.0.vcf"))),
                      QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.window.get(), &drop);
        QCOMPARE(fixture.captions(), (QStringList{"Иванов Пётр", "Петрова Анна Сергеевна"}));
        // Without the picture import the photo is left out and said so, with the year-less birthday.
        const QString summary = summaryShown(fixture);
        QVERIFY(summary.contains(QStringLiteral("Фотография")));
        QVERIFY(summary.contains(QStringLiteral("без года")));
    }

    void otherDroppedFilesAreRefused() {
        WindowFixture fixture;
        fixture.start({});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Clears the accept flag first, so an accepted result could only come from the window.
        enter.ignore();
        QApplication::sendEvent(fixture.window.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void exportsWriteTheListedContacts() {
        WindowFixture fixture;
        fixture.start({fixture::live(QStringLiteral("Борисов"), 0), fixture::live(QStringLiteral("Андреев"), 1)});
        fixture.window->setExchange(&chooser_, nullptr);
        chooser_.fileToSave = fixture.folderPath() + QStringLiteral("/all.csv");
        trigger(fixture, "exportCsv");
        QCOMPARE(chooser_.asked.last().suggestedName, QStringLiteral("Контакты.csv"));
        // The file is split on newlines and row 0 is not checked. Here value() returns an empty
        // array past the end, so a short file fails the startsWith checks. Андреев was created
        // second but must come first.
        const QList<QByteArray> rows = fileBytes(chooser_.fileToSave).split('\n');
        // In the list's order.
        QVERIFY(rows.value(1).startsWith("Андреев,"));
        QVERIFY(rows.value(2).startsWith("Борисов,"));
        QCOMPARE(fixture.messageTexts().last(), QStringLiteral("Экспортировано контактов: 2."));

        // Second part: only the selected contact is written, and its caption becomes the suggested
        // file name.
        fixture.selectCaption(QStringLiteral("Борисов"));
        chooser_.fileToSave = fixture.folderPath() + QStringLiteral("/one.vcf");
        trigger(fixture, "exportSelectedVCard");
        QCOMPARE(chooser_.asked.last().suggestedName, QStringLiteral("Борисов.vcf"));
        const QByteArray card = fileBytes(chooser_.fileToSave);
        // Exactly one card is written, and its FN line ends in CRLF, as vCard lines do.
        QCOMPARE(card.count("BEGIN:VCARD"), 1);
        QVERIFY(card.contains("FN:Борисов\r\n"));
    }

    void cancelledDialogsWriteNothing() {
        WindowFixture fixture;
        fixture.start({fixture::live(QStringLiteral("Борисов"), 0)});
        fixture.window->setExchange(&chooser_, nullptr);
        // Neither fileToSave nor filesToOpen is set, so both dialogs come back with no file, as a
        // cancelled dialog would.
        trigger(fixture, "exportVCard");
        trigger(fixture, "importVCard");
        QCOMPARE(chooser_.asked.size(), 2);
        QVERIFY(fixture.messageTexts().isEmpty());
        // Neither a .vcf nor a .csv file appears in the book folder.
        QCOMPARE(QDir(fixture.folderPath()).entryList({"*.vcf", "*.csv"}, QDir::Files), QStringList{});
        QVERIFY(summaryShown(fixture).isEmpty());
    }

    void anExportThatFailsSaysSo() {
        WindowFixture fixture;
        fixture.start({fixture::live(QStringLiteral("Борисов"), 0)});
        fixture.window->setExchange(&chooser_, nullptr);
        // The folders on this path do not exist, so the write cannot succeed.
        chooser_.fileToSave = fixture.folderPath() + QStringLiteral("/нет/такой/папки.vcf");
        trigger(fixture, "exportVCard");
        QCOMPARE(fixture.messages.shown.last().kind, platform::FakeMessageService::Kind::Error);
        // The error message starts with the file's own name, not its full path.
        QVERIFY(fixture.messages.shown.last().text.startsWith(QStringLiteral("Файл папки.vcf не записан")));
    }

    void exportsNeedContacts() {
        WindowFixture fixture;
        fixture.start({});
        fixture.window->setExchange(&chooser_, nullptr);
        // With an empty book, import stays available while all three exports are disabled.
        QMenu* menu = openListMenu(fixture);
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("importVCard"))->isEnabled());
        for (const char* name : {"exportVCard", "exportSelectedVCard", "exportCsv"}) {
            // QVERIFY2 prints the action name on failure, so the message tells which export was
            // left enabled.
            QVERIFY2(!menu->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
        }
        menu->hide();
    }
};

QTEST_MAIN(MainWindowExchangeTest)
#include "tst_MainWindowExchange.moc"
