/*
 * Drives the settings dialog through its widgets against a temporary folder that holds
 * Setting.dat, with fake message and autostart services recording what the dialog reports and
 * registers. Fixture writes the file before building the dialog, and open() does what the main
 * window does: readSetting first, then show only if reading worked. The tests check the layout and
 * centring, how the first two bytes of the record pick a radio button, that saving rewrites those
 * bytes and adds or removes the autostart entry, that closing writes nothing, and that an unusable
 * file gives exactly one error message. The last test uses the real XDG autostart and launches the
 * written entry to prove it starts the program.
 */
#include "Autostart.h"
#include "DesktopEntryReader.h"
#include "FakeAutostart.h"
#include "FakeMessageService.h"
#include "SettingsDialog.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using settings_test::readBytes;
using settings_test::writeBytes;

namespace {

// Expected captions of the two radio buttons, compared word for word in looksAsDesigned.
const QString kOn = QStringLiteral("Постоянно (требуется перезагрузка)");
const QString kOff = QStringLiteral("Не отслеживать");

// The data and program folder of one test (one folder, as in a copy of the user's own), with its
// "Setting.dat", and the dialog over it.
struct Fixture {
    // Serves as both the data folder and the program folder, because the constructor is given the
    // same path twice.
    QTemporaryDir dir;
    // Records each message the dialog shows, so tests can assert that there were none or exactly
    // one error.
    platform::FakeMessageService messages;
    // Counts calls and keeps a name-to-path map of entries, so tests can see what saving
    // registered or removed.
    platform::FakeAutostart autostart;
    // Declared last so it is destroyed first, while the message and autostart fakes it was given
    // still exist.
    std::unique_ptr<settings::SettingsDialog> form;

    // The default empty content writes an empty Setting.dat, which the tests treat as first use:
    // opening then shows "off".
    explicit Fixture(const QByteArray& setting = QByteArray()) {
        writeBytes(settingPath(), setting);
        form = std::make_unique<settings::SettingsDialog>(
            contacts::Folders{dir.path().toStdString(), dir.path().toStdString()}, messages, autostart);
    }
    QString settingPath() const { return dir.filePath("Setting.dat"); }
    QRadioButton* radio(const char* name) const { return form->findChild<QRadioButton*>(name); }
    QRadioButton* on() const { return radio("RzRadioButtonVkl"); }
    QRadioButton* off() const { return radio("RzRadioButtonNo"); }
    QPushButton* buttonNamed(const char* name) const { return form->findChild<QPushButton*>(name); }

    // What the main window's "Настройки" does, without blocking: read, then show when reading worked.
    bool open() {
        if (!form->readSetting()) {
            return false;
        }
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
    // "", "on", "off" or "both" for the radio buttons as the user sees them.
    QString selected() const {
        if (on()->isChecked() && off()->isChecked()) {
            return "both";
        }
        return on()->isChecked() ? "on" : off()->isChecked() ? "off" : "";
    }
    // Clicks 6 pixels from the left edge, where the round indicator sits, at half the button's
    // height (7 for the 15-pixel-high buttons).
    void choose(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }
    void click(const char* button) { QTest::mouseClick(buttonNamed(button), Qt::LeftButton); }
};

// The radio buttons a user leaves behind in an earlier opening that was closed without saving.
void leaveBehind(Fixture& fixture, const QString& earlier) {
    if (earlier.isEmpty()) {
        return;
    }
    // Keeps the current content, blanks the file so that opening succeeds, picks the earlier
    // choice, closes without saving, then restores the content.
    const QByteArray kept = readBytes(fixture.settingPath());
    QVERIFY(writeBytes(fixture.settingPath(), {}));
    QVERIFY(fixture.open());
    fixture.choose(earlier == "on" ? fixture.on() : fixture.off());
    // Closing leaves the file untouched but keeps the clicked state in the widgets, which is what
    // later openings are tested against.
    fixture.click("RzBitBtnZapClose");
    QVERIFY(writeBytes(fixture.settingPath(), kept));
    // Confirms that the choice survived the close in the widgets themselves.
    QCOMPARE(fixture.selected(), earlier);
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void looksAsDesigned() {
        Fixture fixture;
        settings::SettingsDialog& form = *fixture.form;
        QCOMPARE(form.windowTitle(), QString("Настройки"));
        // The dialog has a fixed 282 by 127 size; equal minimum and maximum sizes mean the user
        // cannot resize it.
        QCOMPARE(form.size(), QSize(282, 127));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // Only the close button is offered in the title bar: no maximize and no minimize.
        QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(form.font().pixelSize(), 11);

        auto* group = form.findChild<QGroupBox*>("RzGroupBox1");
        QVERIFY(group);
        QCOMPARE(group->title(), QString("Отслеживать дни рождения"));
        QCOMPARE(group->geometry(), QRect(8, 8, 265, 73));
        QCOMPARE(fixture.on()->parentWidget(), group);
        QCOMPARE(fixture.on()->text(), kOn);
        QCOMPARE(fixture.on()->geometry(), QRect(16, 24, 207, 15));
        QCOMPARE(fixture.off()->parentWidget(), group);
        QCOMPARE(fixture.off()->text(), kOff);
        QCOMPARE(fixture.off()->geometry(), QRect(16, 48, 102, 15));
        QCOMPARE(fixture.selected(), QString()); // neither until the dialog is first shown
        QCOMPARE(fixture.buttonNamed("RzBitBtnZapSave")->text(), QString("Сохранить"));
        QCOMPARE(fixture.buttonNamed("RzBitBtnZapSave")->geometry(), QRect(64, 96, 97, 25));
        // Both buttons must carry an icon as well as a caption.
        QVERIFY(!fixture.buttonNamed("RzBitBtnZapSave")->icon().isNull());
        QCOMPARE(fixture.buttonNamed("RzBitBtnZapClose")->text(), QString("Закрыть"));
        QCOMPARE(fixture.buttonNamed("RzBitBtnZapClose")->geometry(), QRect(176, 96, 97, 25));
        QVERIFY(!fixture.buttonNamed("RzBitBtnZapClose")->icon().isNull());
    }

    void centredOverTheMainWindow() {
        QWidget mainWindow;
        mainWindow.setGeometry(150, 120, 421, 405);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        platform::FakeMessageService messages;
        platform::FakeAutostart autostart;
        QTemporaryDir dir;
        settings::SettingsDialog form(contacts::Folders{dir.path().toStdString(), dir.path().toStdString()}, messages,
                                      autostart, &mainWindow);
        QVERIFY(form.readSetting());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Compares the centres of the two frames; a total difference of 2 pixels over x and y is
        // allowed for integer rounding.
        const QPoint offset = form.frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The record sets "on" and then "off"; the radio buttons act as one group, and showing the dialog
    // selects "off" when neither is set.
    void openingShowsTheStoredChoice_data() {
        // Columns: the selection left in the widgets by an earlier unsaved opening ("" for none),
        // the file's bytes, whether the file is then deleted, and the expected selection.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first use") << "" << QByteArray() << false << "off";
        // A full two-byte record always overrides the widgets: "0101" ends as "off" because off is
        // applied after on, and "0000" after an earlier "on" clears it, so showing selects "off".
        QTest::newRow("on") << "" << QByteArray::fromHex("0100") << false << "on";
        QTest::newRow("off over on") << "on" << QByteArray::fromHex("0001") << false << "off";
        QTest::newRow("both set") << "" << QByteArray::fromHex("0101") << false << "off";
        QTest::newRow("neither set, after on") << "on" << QByteArray::fromHex("0000") << false << "off";
        // Only the first two bytes count: "01 00" selects "on" and the three trailing bytes are
        // ignored, whatever the earlier opening left.
        QTest::newRow("five bytes") << "off" << QByteArray::fromHex("0100000101") << false << "on";
        // A file shorter than two bytes, an empty file or a missing one leaves the widgets as they
        // were, so the earlier "on" stays.
        QTest::newRow("half a record keeps on") << "on" << QByteArray::fromHex("00") << false << "on";
        QTest::newRow("empty keeps on") << "on" << QByteArray() << false << "on";
        QTest::newRow("missing keeps on") << "on" << QByteArray() << true << "on";
        QTest::newRow("missing, first opening") << "" << QByteArray() << true << "off";
    }
    void openingShowsTheStoredChoice() {
        QFETCH(QString, earlier);
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        QFETCH(QString, shown);
        Fixture fixture;
        // The earlier state is set up first, because leaveBehind temporarily rewrites the file,
        // and only then is the tested content written.
        leaveBehind(fixture, earlier);
        QVERIFY(writeBytes(fixture.settingPath(), content));
        if (missing) {
            QVERIFY(QFile::remove(fixture.settingPath()));
        }

        QVERIFY(fixture.open());

        QCOMPARE(fixture.selected(), shown);
        QVERIFY(fixture.messages.shown.isEmpty());
        // Opening must not change the file or create a missing one; the comparison relies on
        // readBytes reporting an absent file as "<missing>".
        QCOMPARE(missing ? QByteArray("<missing>") : content, readBytes(fixture.settingPath()));
        // Merely opening must never touch autostart.
        QCOMPARE(fixture.autostart.calls, 0);
    }

    void savingStoresAndAppliesTheChoice_data() {
        // Columns: the initial file, the button clicked before saving ("" for none), the bytes
        // expected afterwards, and whether an autostart entry should remain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("entry");
        // With nothing clicked, showing selects "off", and saving writes 00 01 and removes the
        // entry.
        QTest::newRow("first use, off") << QByteArray() << "" << QByteArray::fromHex("0001") << false;
        QTest::newRow("first use, on") << QByteArray() << "on" << QByteArray::fromHex("0100") << true;
        QTest::newRow("off to on") << QByteArray::fromHex("0001") << "on" << QByteArray::fromHex("0100") << true;
        QTest::newRow("on to off") << QByteArray::fromHex("0100") << "off" << QByteArray::fromHex("0001") << false;
        // Bytes past the first two are written back unchanged: "00 01 aa bb cc" becomes "01 00 aa
        // bb cc".
        QTest::newRow("tail stays") << QByteArray::fromHex("0001aabbcc") << "on" << QByteArray::fromHex("0100aabbcc")
                                    << true;
    }
    void savingStoresAndAppliesTheChoice() {
        QFETCH(QByteArray, content);
        QFETCH(QString, choose);
        QFETCH(QByteArray, stored);
        QFETCH(bool, entry);
        Fixture fixture(content);
        // A stale entry pointing elsewhere shows that "on" replaces it with the program folder's
        // path and "off" removes it altogether.
        fixture.autostart.entries["Natalog.exe"] = "/old/folder/Natalog";
        QVERIFY(fixture.open());
        if (!choose.isEmpty()) {
            fixture.choose(choose == "on" ? fixture.on() : fixture.off());
        }

        fixture.click("RzBitBtnZapSave");

        QCOMPARE(readBytes(fixture.settingPath()), stored);
        // Saving makes exactly one autostart call, whether it adds or removes.
        QCOMPARE(fixture.autostart.calls, 1);
        std::map<std::string, std::string> expected;
        if (entry) {
            // The program path is the program folder joined with "Natalog", which is also the data
            // folder here.
            expected["Natalog.exe"] = fixture.dir.filePath("Natalog").toStdString();
        }
        QVERIFY(fixture.autostart.entries == expected);
        QVERIFY(!fixture.form->isVisible());
        // Saving accepts the dialog, so a modal exec() would return Accepted.
        QCOMPARE(fixture.form->result(), int(QDialog::Accepted));
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    void trackerPathJoinsTheFolder_data() {
        QTest::addColumn<QString>("suffix");
        // The program folder is given once without and once with a trailing slash; both must
        // produce a path with a single separator.
        QTest::newRow("folder without slash") << "";
        QTest::newRow("folder with slash") << "/";
    }
    void trackerPathJoinsTheFolder() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        platform::FakeMessageService messages;
        platform::FakeAutostart autostart;
        // A separate data folder shows that the path comes from the program folder and not from
        // the data folder.
        QTemporaryDir data;
        settings::SettingsDialog form(contacts::Folders{data.path().toStdString(), (dir.path() + suffix).toStdString()},
                                      messages, autostart);
        form.setAutoRun("Natalog.exe", false);
        QCOMPARE(autostart.entries["Natalog.exe"], dir.filePath("Natalog").toStdString());
    }

    // Deleted while the address book runs: the entry still follows the choice, and no file is made.
    void savingWithoutTheFileChangesOnlyTheEntry() {
        Fixture fixture(QByteArray::fromHex("0001"));
        QVERIFY(fixture.open());
        fixture.choose(fixture.on());
        // The file is removed after reading succeeded, so only the save step meets a missing file.
        QVERIFY(QFile::remove(fixture.settingPath()));

        fixture.click("RzBitBtnZapSave");

        // Saving must not recreate the file, yet the autostart entry is still added.
        QVERIFY(!QFileInfo::exists(fixture.settingPath()));
        QCOMPARE(fixture.autostart.entries.count("Natalog.exe"), std::size_t(1));
        QVERIFY(!fixture.form->isVisible());
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    void closingChangesNothing_data() {
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("Закрыть") << false;
        QTest::newRow("title bar") << true;
    }
    void closingChangesNothing() {
        QFETCH(bool, byTitleBar);
        Fixture fixture(QByteArray::fromHex("0001"));
        QVERIFY(fixture.open());
        fixture.choose(fixture.on());
        QCOMPARE(fixture.selected(), QString("on"));

        if (byTitleBar) {
            // close() stands in for the title bar's close button.
            fixture.form->close();
        } else {
            fixture.click("RzBitBtnZapClose");
        }

        QVERIFY(!fixture.form->isVisible());
        // Both ways of closing reject the dialog.
        QCOMPARE(fixture.form->result(), int(QDialog::Rejected));
        QCOMPARE(readBytes(fixture.settingPath()), QByteArray::fromHex("0001"));
        QCOMPARE(fixture.autostart.calls, 0);
        QVERIFY(fixture.open());
        // Reopening reads 00 01 again, so the widgets go back to "off" although "on" was clicked
        // before closing.
        QCOMPARE(fixture.selected(), QString("off")); // the saved choice again
    }

    void unreadableFileKeepsTheDialogClosed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("read-only") << "read-only";
    }
    void unreadableFileKeepsTheDialogClosed() {
        QFETCH(QString, kind);
        Fixture fixture(QByteArray::fromHex("0100"));
        // Replaces the readable record with a folder or with a file only its owner may read.
        QVERIFY(makeUnusable(fixture.settingPath(), kind));
        const settings_test::OrdinaryUser user(fixture.dir.path(), kind == "read-only");

        // open() returns false because readSetting fails, so show() is never reached.
        QVERIFY(!fixture.open());

        QVERIFY(!fixture.form->isVisible());
        QCOMPARE(fixture.messages.shown.size(), 1);
        QCOMPARE(fixture.messages.shown[0].kind, platform::FakeMessageService::Kind::Error);
        // The message must be exactly the system's text for the error: EISDIR for the folder,
        // EACCES for the read-only file.
        const QString reason =
            kind == "folder" ? QString::fromLocal8Bit(strerror(EISDIR)) : QString::fromLocal8Bit(strerror(EACCES));
        QCOMPARE(fixture.messages.shown[0].text, reason);
        // Reading failed before any button was set, so neither is selected.
        QCOMPARE(fixture.selected(), QString());
    }

    void unwritableFileKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("read-only") << "read-only";
        // "full disk" links the file to /dev/full, where every write fails with a no-space error.
        QTest::newRow("full disk") << "full disk";
    }
    void unwritableFileKeepsTheDialogOpen() {
        QFETCH(QString, kind);
        Fixture fixture(QByteArray::fromHex("0001"));
        QVERIFY(fixture.open());
        fixture.choose(fixture.on());
        // The file is made unusable only after a successful opening, so the failure happens on
        // save.
        QVERIFY(makeUnusable(fixture.settingPath(), kind));
        const settings_test::OrdinaryUser user(fixture.dir.path(), kind == "read-only");

        fixture.click("RzBitBtnZapSave");

        QCOMPARE(fixture.messages.shown.size(), 1);
        QCOMPARE(fixture.messages.shown[0].kind, platform::FakeMessageService::Kind::Error);
        // The error text differs between kinds, so only its presence is checked.
        QVERIFY(!fixture.messages.shown[0].text.isEmpty());
        QVERIFY(fixture.form->isVisible());
        // When the file cannot be written, autostart is never called, so the entry never gets
        // ahead of the record.
        QCOMPARE(fixture.autostart.calls, 0);
        // The user's unsaved choice stays in the widgets for another attempt.
        QCOMPARE(fixture.selected(), QString("on"));
    }

    // As the main window opens it: modal, until the user saves.
    void modalOpeningEndsWithSave() {
        Fixture fixture;
        QVERIFY(fixture.form->readSetting());
        // exec() blocks, so the clicks are queued with a zero timer and run once its event loop
        // starts; with the form as context, the call is dropped if the form is gone.
        QTimer::singleShot(0, fixture.form.get(), [&fixture] {
            fixture.choose(fixture.on());
            fixture.click("RzBitBtnZapSave");
        });
        // exec() returns the code set by saving.
        QCOMPARE(fixture.form->exec(), int(QDialog::Accepted));
        QCOMPARE(readBytes(fixture.settingPath()), QByteArray::fromHex("0100"));
    }

    void savedChoiceStartsTheTrackerAtLogOn_data() {
        QTest::addColumn<QString>("dataFolder"); // below the test's root; empty: the program folder
        QTest::newRow("data beside the programs") << "";
        // The data folder is separate from the program folder here, which exercises the installed
        // layout.
        QTest::newRow("installed, data in the user's folder") << "данные/Vellumar";
    }

    // Saving "on" and logging on again starts the tracker from the address book's own folder, wherever the
    // data lives; saving "off" takes the entry away again.
    void savedChoiceStartsTheTrackerAtLogOn() {
        QFETCH(QString, dataFolder);
        QTemporaryDir config;
        // The real XDG autostart writes below this temporary config folder instead of the user's
        // own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QTemporaryDir root;
        // A space, non-ASCII letters and "$1" in the folder name check that the Exec line is
        // quoted correctly.
        const QString folder = root.filePath("Мои программы/Vellumar $1");
        const QString data = dataFolder.isEmpty() ? folder : root.filePath(dataFolder);
        // The same marker script is placed in both folders, so the marker shows which copy was
        // started, since the script writes its own path ($0).
        for (const QString& made : {folder, data}) {
            QVERIFY(QDir().mkpath(made));
            QVERIFY(writeBytes(made + "/Natalog", "#!/bin/sh\necho \"$0\" > \"$NATALOG_MARKER\"\n"));
            QVERIFY(QFile::setPermissions(made + "/Natalog", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Setting.dat is created in the data folder only.
        QVERIFY(writeBytes(data + "/Setting.dat", {}));
        platform::FakeMessageService messages;
        const auto autostart = platform::createXdgAutostart();
        settings::SettingsDialog form(contacts::Folders{data.toStdString(), folder.toStdString()}, messages,
                                      *autostart);
        const QString entry = config.filePath("autostart/Natalog.desktop");

        QVERIFY(form.readSetting());
        form.show();
        QTest::mouseClick(form.findChild<QRadioButton*>("RzRadioButtonVkl"), Qt::LeftButton, {}, QPoint(6, 7));
        QTest::mouseClick(form.findChild<QPushButton*>("RzBitBtnZapSave"), Qt::LeftButton);
        const QString marker = root.filePath("started");
        qputenv("NATALOG_MARKER", QFile::encodeName(marker));
        // Without gio, the Exec line is parsed and started directly, just as a launcher reading
        // the entry would.
        if (QStandardPaths::findExecutable("gio").isEmpty()) {
            const auto arguments = settings_test::splitExec(settings_test::readEntryValue(entry, "Exec").value_or(""));
            QVERIFY(arguments && !arguments->isEmpty());
            QVERIFY(QProcess::startDetached(arguments->first(), arguments->mid(1)));
        } else {
            QCOMPARE(QProcess::execute("gio", {"launch", entry}), 0);
        }
        // Detached starts finish later, so the marker is polled for up to 10 seconds; it must name
        // the copy in the program folder.
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(marker), (folder + "/Natalog\n").toUtf8(), 10000);

        // A second round reads the file again and then saves "off".
        QVERIFY(form.readSetting());
        form.show();
        QTest::mouseClick(form.findChild<QRadioButton*>("RzRadioButtonNo"), Qt::LeftButton, {}, QPoint(6, 7));
        QTest::mouseClick(form.findChild<QPushButton*>("RzBitBtnZapSave"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(readBytes(data + "/Setting.dat"), QByteArray::fromHex("0001"));
        // Setting.dat exists in the program folder only when it is also the data folder, which
        // shows that saving writes only to the data folder.
        QCOMPARE(QFileInfo::exists(folder + "/Setting.dat"), data == folder);
    }

private:
    // Returns false if the existing file cannot be removed. "folder" puts a directory at the path,
    // "read-only" writes 01 00 with owner read permission only, and any other kind links the path
    // to /dev/full.
    static bool makeUnusable(const QString& path, const QString& kind) {
        if (!QFile::remove(path)) {
            return false;
        }
        if (kind == "folder") {
            return QDir().mkdir(path);
        }
        if (kind == "read-only") {
            return writeBytes(path, QByteArray::fromHex("0100")) && QFile::setPermissions(path, QFile::ReadOwner);
        }
        return QFile::link("/dev/full", path);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
