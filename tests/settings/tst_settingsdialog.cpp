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

using settings_test::ReadBytes;
using settings_test::WriteBytes;

namespace {

const QString kOn = QStringLiteral("Постоянно (требуется перезагрузка)");
const QString kOff = QStringLiteral("Не отслеживать");

// The program folder of one test, with its "Setting.dat", and the dialog over it.
struct Fixture {
    QTemporaryDir dir;
    platform::FakeMessageService messages;
    platform::FakeAutostart autostart;
    std::unique_ptr<settings::SettingsDialog> form;

    explicit Fixture(const QByteArray& setting = QByteArray()) {
        WriteBytes(SettingPath(), setting);
        form = std::make_unique<settings::SettingsDialog>(dir.path().toStdString(), messages, autostart);
    }
    QString SettingPath() const { return dir.filePath("Setting.dat"); }
    QRadioButton* Radio(const char* name) const { return form->findChild<QRadioButton*>(name); }
    QRadioButton* On() const { return Radio("RzRadioButtonVkl"); }
    QRadioButton* Off() const { return Radio("RzRadioButtonNo"); }
    QPushButton* Button(const char* name) const { return form->findChild<QPushButton*>(name); }

    // What the main window's "Настройки" does, without blocking: read, then show when reading worked.
    bool Open() {
        if (!form->readSetting()) {
            return false;
        }
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
    // "", "on", "off" or "both" for the radio buttons as the user sees them.
    QString Selected() const {
        if (On()->isChecked() && Off()->isChecked()) {
            return "both";
        }
        return On()->isChecked() ? "on" : Off()->isChecked() ? "off" : "";
    }
    void Choose(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }
    void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }
};

// The radio buttons a user leaves behind in an earlier opening that was closed without saving.
void LeaveBehind(Fixture& fixture, const QString& earlier) {
    if (earlier.isEmpty()) {
        return;
    }
    const QByteArray kept = ReadBytes(fixture.SettingPath());
    QVERIFY(WriteBytes(fixture.SettingPath(), {}));
    QVERIFY(fixture.Open());
    fixture.Choose(earlier == "on" ? fixture.On() : fixture.Off());
    fixture.Click("RzBitBtnZapClose");
    QVERIFY(WriteBytes(fixture.SettingPath(), kept));
    QCOMPARE(fixture.Selected(), earlier);
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void looksAsDesigned() {
        Fixture fixture;
        settings::SettingsDialog& form = *fixture.form;
        QCOMPARE(form.windowTitle(), QString("Настройки"));
        QCOMPARE(form.size(), QSize(282, 127));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(form.font().pixelSize(), 11);

        auto* group = form.findChild<QGroupBox*>("RzGroupBox1");
        QVERIFY(group);
        QCOMPARE(group->title(), QString("Отслеживать дни рождения"));
        QCOMPARE(group->geometry(), QRect(8, 8, 265, 73));
        QCOMPARE(fixture.On()->parentWidget(), group);
        QCOMPARE(fixture.On()->text(), kOn);
        QCOMPARE(fixture.On()->geometry(), QRect(16, 24, 207, 15));
        QCOMPARE(fixture.Off()->parentWidget(), group);
        QCOMPARE(fixture.Off()->text(), kOff);
        QCOMPARE(fixture.Off()->geometry(), QRect(16, 48, 102, 15));
        QCOMPARE(fixture.Selected(), QString()); // neither until the dialog is first shown
        QCOMPARE(fixture.Button("RzBitBtnZapSave")->text(), QString("Сохранить"));
        QCOMPARE(fixture.Button("RzBitBtnZapSave")->geometry(), QRect(64, 96, 97, 25));
        QVERIFY(!fixture.Button("RzBitBtnZapSave")->icon().isNull());
        QCOMPARE(fixture.Button("RzBitBtnZapClose")->text(), QString("Закрыть"));
        QCOMPARE(fixture.Button("RzBitBtnZapClose")->geometry(), QRect(176, 96, 97, 25));
        QVERIFY(!fixture.Button("RzBitBtnZapClose")->icon().isNull());
    }

    void centredOverTheMainWindow() {
        QWidget mainWindow;
        mainWindow.setGeometry(150, 120, 421, 405);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        platform::FakeMessageService messages;
        platform::FakeAutostart autostart;
        QTemporaryDir dir;
        settings::SettingsDialog form(dir.path().toStdString(), messages, autostart, &mainWindow);
        QVERIFY(form.readSetting());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint offset = form.frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The record sets "on" and then "off"; the radio buttons act as one group, and showing the dialog
    // selects "off" when neither is set.
    void openingShowsTheStoredChoice_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first use") << "" << QByteArray() << false << "off";
        QTest::newRow("on") << "" << QByteArray::fromHex("0100") << false << "on";
        QTest::newRow("off over on") << "on" << QByteArray::fromHex("0001") << false << "off";
        QTest::newRow("both set") << "" << QByteArray::fromHex("0101") << false << "off";
        QTest::newRow("neither set, after on") << "on" << QByteArray::fromHex("0000") << false << "off";
        QTest::newRow("five bytes") << "off" << QByteArray::fromHex("0100000101") << false << "on";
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
        LeaveBehind(fixture, earlier);
        QVERIFY(WriteBytes(fixture.SettingPath(), content));
        if (missing) {
            QVERIFY(QFile::remove(fixture.SettingPath()));
        }

        QVERIFY(fixture.Open());

        QCOMPARE(fixture.Selected(), shown);
        QVERIFY(fixture.messages.shown.isEmpty());
        QCOMPARE(missing ? QByteArray("<missing>") : content, ReadBytes(fixture.SettingPath()));
        QCOMPARE(fixture.autostart.calls, 0);
    }

    void savingStoresAndAppliesTheChoice_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("entry");
        QTest::newRow("first use, off") << QByteArray() << "" << QByteArray::fromHex("0001") << false;
        QTest::newRow("first use, on") << QByteArray() << "on" << QByteArray::fromHex("0100") << true;
        QTest::newRow("off to on") << QByteArray::fromHex("0001") << "on" << QByteArray::fromHex("0100") << true;
        QTest::newRow("on to off") << QByteArray::fromHex("0100") << "off" << QByteArray::fromHex("0001") << false;
        QTest::newRow("tail stays") << QByteArray::fromHex("0001aabbcc") << "on" << QByteArray::fromHex("0100aabbcc")
                                    << true;
    }
    void savingStoresAndAppliesTheChoice() {
        QFETCH(QByteArray, content);
        QFETCH(QString, choose);
        QFETCH(QByteArray, stored);
        QFETCH(bool, entry);
        Fixture fixture(content);
        fixture.autostart.entries["Natalog.exe"] = "/old/folder/Natalog";
        QVERIFY(fixture.Open());
        if (!choose.isEmpty()) {
            fixture.Choose(choose == "on" ? fixture.On() : fixture.Off());
        }

        fixture.Click("RzBitBtnZapSave");

        QCOMPARE(ReadBytes(fixture.SettingPath()), stored);
        QCOMPARE(fixture.autostart.calls, 1);
        std::map<std::string, std::string> expected;
        if (entry) {
            expected["Natalog.exe"] = fixture.dir.filePath("Natalog").toStdString();
        }
        QVERIFY(fixture.autostart.entries == expected);
        QVERIFY(!fixture.form->isVisible());
        QCOMPARE(fixture.form->result(), int(QDialog::Accepted));
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    void trackerPathJoinsTheFolder_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("folder without slash") << "";
        QTest::newRow("folder with slash") << "/";
    }
    void trackerPathJoinsTheFolder() {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        platform::FakeMessageService messages;
        platform::FakeAutostart autostart;
        settings::SettingsDialog form((dir.path() + suffix).toStdString(), messages, autostart);
        form.setAutoRun("Natalog.exe", false);
        QCOMPARE(autostart.entries["Natalog.exe"], dir.filePath("Natalog").toStdString());
    }

    // Deleted while the address book runs: the entry still follows the choice, and no file is made.
    void savingWithoutTheFileChangesOnlyTheEntry() {
        Fixture fixture(QByteArray::fromHex("0001"));
        QVERIFY(fixture.Open());
        fixture.Choose(fixture.On());
        QVERIFY(QFile::remove(fixture.SettingPath()));

        fixture.Click("RzBitBtnZapSave");

        QVERIFY(!QFileInfo::exists(fixture.SettingPath()));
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
        QVERIFY(fixture.Open());
        fixture.Choose(fixture.On());
        QCOMPARE(fixture.Selected(), QString("on"));

        if (byTitleBar) {
            fixture.form->close();
        } else {
            fixture.Click("RzBitBtnZapClose");
        }

        QVERIFY(!fixture.form->isVisible());
        QCOMPARE(fixture.form->result(), int(QDialog::Rejected));
        QCOMPARE(ReadBytes(fixture.SettingPath()), QByteArray::fromHex("0001"));
        QCOMPARE(fixture.autostart.calls, 0);
        QVERIFY(fixture.Open());
        QCOMPARE(fixture.Selected(), QString("off")); // the saved choice again
    }

    void unreadableFileKeepsTheDialogClosed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("read-only") << "read-only";
    }
    void unreadableFileKeepsTheDialogClosed() {
        QFETCH(QString, kind);
        Fixture fixture(QByteArray::fromHex("0100"));
        QVERIFY(MakeUnusable(fixture.SettingPath(), kind));
        const settings_test::OrdinaryUser user(fixture.dir.path(), kind == "read-only");

        QVERIFY(!fixture.Open());

        QVERIFY(!fixture.form->isVisible());
        QCOMPARE(fixture.messages.shown.size(), 1);
        QCOMPARE(fixture.messages.shown[0].kind, platform::FakeMessageService::Kind::Error);
        const QString reason =
            kind == "folder" ? QString::fromLocal8Bit(strerror(EISDIR)) : QString::fromLocal8Bit(strerror(EACCES));
        QCOMPARE(fixture.messages.shown[0].text, reason);
        QCOMPARE(fixture.Selected(), QString());
    }

    void unwritableFileKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("full disk") << "full disk";
    }
    void unwritableFileKeepsTheDialogOpen() {
        QFETCH(QString, kind);
        Fixture fixture(QByteArray::fromHex("0001"));
        QVERIFY(fixture.Open());
        fixture.Choose(fixture.On());
        QVERIFY(MakeUnusable(fixture.SettingPath(), kind));
        const settings_test::OrdinaryUser user(fixture.dir.path(), kind == "read-only");

        fixture.Click("RzBitBtnZapSave");

        QCOMPARE(fixture.messages.shown.size(), 1);
        QCOMPARE(fixture.messages.shown[0].kind, platform::FakeMessageService::Kind::Error);
        QVERIFY(!fixture.messages.shown[0].text.isEmpty());
        QVERIFY(fixture.form->isVisible());
        QCOMPARE(fixture.autostart.calls, 0);
        QCOMPARE(fixture.Selected(), QString("on"));
    }

    // As the main window opens it: modal, until the user saves.
    void modalOpeningEndsWithSave() {
        Fixture fixture;
        QVERIFY(fixture.form->readSetting());
        QTimer::singleShot(0, fixture.form.get(), [&fixture] {
            fixture.Choose(fixture.On());
            fixture.Click("RzBitBtnZapSave");
        });
        QCOMPARE(fixture.form->exec(), int(QDialog::Accepted));
        QCOMPARE(ReadBytes(fixture.SettingPath()), QByteArray::fromHex("0100"));
    }

    // Saving "on" and logging on again starts the tracker from the address book's folder; saving "off"
    // takes the entry away again.
    void savedChoiceStartsTheTrackerAtLogOn() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QTemporaryDir root;
        const QString folder = root.filePath("Мои программы/Vellumar $1");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteBytes(folder + "/Setting.dat", {}));
        QVERIFY(WriteBytes(folder + "/Natalog", "#!/bin/sh\necho \"$0\" > \"$NATALOG_MARKER\"\n"));
        QVERIFY(QFile::setPermissions(folder + "/Natalog", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        platform::FakeMessageService messages;
        const auto autostart = platform::CreateXdgAutostart();
        settings::SettingsDialog form(folder.toStdString(), messages, *autostart);
        const QString entry = config.filePath("autostart/Natalog.desktop");

        QVERIFY(form.readSetting());
        form.show();
        QTest::mouseClick(form.findChild<QRadioButton*>("RzRadioButtonVkl"), Qt::LeftButton, {}, QPoint(6, 7));
        QTest::mouseClick(form.findChild<QPushButton*>("RzBitBtnZapSave"), Qt::LeftButton);
        const QString marker = root.filePath("started");
        qputenv("NATALOG_MARKER", QFile::encodeName(marker));
        if (QStandardPaths::findExecutable("gio").isEmpty()) {
            const auto arguments = settings_test::SplitExec(settings_test::ReadEntryValue(entry, "Exec").value_or(""));
            QVERIFY(arguments && !arguments->isEmpty());
            QVERIFY(QProcess::startDetached(arguments->first(), arguments->mid(1)));
        } else {
            QCOMPARE(QProcess::execute("gio", {"launch", entry}), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(marker), (folder + "/Natalog\n").toUtf8(), 10000);

        QVERIFY(form.readSetting());
        form.show();
        QTest::mouseClick(form.findChild<QRadioButton*>("RzRadioButtonNo"), Qt::LeftButton, {}, QPoint(6, 7));
        QTest::mouseClick(form.findChild<QPushButton*>("RzBitBtnZapSave"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(ReadBytes(folder + "/Setting.dat"), QByteArray::fromHex("0001"));
    }

private:
    static bool MakeUnusable(const QString& path, const QString& kind) {
        if (!QFile::remove(path)) {
            return false;
        }
        if (kind == "folder") {
            return QDir().mkdir(path);
        }
        if (kind == "read-only") {
            return WriteBytes(path, QByteArray::fromHex("0100")) && QFile::setPermissions(path, QFile::ReadOwner);
        }
        return QFile::link("/dev/full", path);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
