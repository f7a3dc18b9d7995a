/*
 * Tests readSettingFile and writeSettingFile on a file whose first two bytes form one record: the
 * first byte gives Vkl and the second gives No, with any non-zero byte reading as true. Reading
 * needs both bytes and leaves the file unchanged. Writing replaces only those two bytes, keeps any
 * tail, and does not create a missing file. Files that cannot be used raise contacts::IoError, and
 * OrdinaryUser keeps the read-only case effective when the tests run as root.
 */
#include "IoError.h"
#include "SettingFile.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using settings_test::readBytes;
using settings_test::writeBytes;

class TestSettingFile : public QObject {
    Q_OBJECT
private slots:
    void readsFirstRecord_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("vkl");
        QTest::addColumn<bool>("no");
        QTest::newRow("never saved") << QByteArray() << false << false << false;
        QTest::newRow("half a record") << QByteArray::fromHex("01") << false << false << false;
        QTest::newRow("on") << QByteArray::fromHex("0100") << true << true << false;
        QTest::newRow("off") << QByteArray::fromHex("0001") << true << false << true;
        QTest::newRow("both") << QByteArray::fromHex("0101") << true << true << true;
        QTest::newRow("neither") << QByteArray::fromHex("0000") << true << false << false;
        // Bytes past the first two are ignored.
        QTest::newRow("five bytes") << QByteArray::fromHex("0100010101") << true << true << false;
        // Any non-zero byte reads as true, not just 01.
        QTest::newRow("other true byte") << QByteArray::fromHex("02ff") << true << true << true;
    }
    void readsFirstRecord() {
        QFETCH(QByteArray, content);
        QFETCH(bool, hasRecord);
        QFETCH(bool, vkl);
        QFETCH(bool, no);
        QTemporaryDir dir;
        const QString path = dir.filePath("Setting.dat");
        QVERIFY(writeBytes(path, content));

        const auto setting = settings::readSettingFile(path.toStdString());

        QCOMPARE(setting.has_value(), hasRecord);
        if (setting) {
            QCOMPARE(setting->Vkl, vkl);
            QCOMPARE(setting->No, no);
        }
        // Reading leaves the file's bytes exactly as they were.
        QCOMPARE(readBytes(path), content);
    }

    void writesFirstRecordOnly_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("vkl");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty, on") << QByteArray() << true << QByteArray::fromHex("0100");
        QTest::newRow("empty, off") << QByteArray() << false << QByteArray::fromHex("0001");
        // A lone byte is replaced by a full two-byte record.
        QTest::newRow("half a record") << QByteArray::fromHex("07") << false << QByteArray::fromHex("0001");
        QTest::newRow("on over off") << QByteArray::fromHex("0001") << true << QByteArray::fromHex("0100");
        QTest::newRow("tail stays") << QByteArray::fromHex("0001aabbcc") << true << QByteArray::fromHex("0100aabbcc");
    }
    void writesFirstRecordOnly() {
        QFETCH(QByteArray, before);
        QFETCH(bool, vkl);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("Setting.dat");
        QVERIFY(writeBytes(path, before));

        // These rows always write No as the opposite of Vkl, so true gives 0100 and false gives
        // 0001.
        QVERIFY(settings::writeSettingFile(path.toStdString(), settings::SettingRecord{vkl, !vkl}));

        QCOMPARE(readBytes(path), after);
    }

    // A missing file means "never saved" on reading and is not made on writing.
    void missingFileIsNotCreated() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Setting.dat").toStdString();
        QVERIFY(!settings::readSettingFile(path).has_value());
        // A missing file makes writing return false, without throwing.
        QVERIFY(!settings::writeSettingFile(path, settings::SettingRecord{true, false}));
        QVERIFY(!QFileInfo::exists(dir.filePath("Setting.dat")));
    }

    void unusableFileRaises_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readRaises");
        QTest::newRow("a folder") << "folder" << true;
        QTest::newRow("read-only") << "read-only" << true;
        QTest::newRow("full disk") << "full disk" << false; // opens and holds no record; only writing fails
    }
    void unusableFileRaises() {
        QFETCH(QString, kind);
        QFETCH(bool, readRaises);
        QTemporaryDir dir;
        const QString path = dir.filePath("Setting.dat");
        if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("Setting.dat"));
        } else if (kind == "read-only") {
            QVERIFY(writeBytes(path, QByteArray::fromHex("0001")));
            // ReadOther keeps the file readable after OrdinaryUser switches to a different user.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
        } else {
            // A link to /dev/full, which opens without error but fails every write because no
            // space is left.
            QVERIFY(QFile::link("/dev/full", path));
        }

        const std::string file = path.toStdString();
        // Built after the file is prepared, so set-up runs as the current user; it drops
        // privileges only in the read-only case.
        const settings_test::OrdinaryUser user(dir.path(), kind == "read-only");
        if (readRaises) {
            QVERIFY_THROWS_EXCEPTION(contacts::IoError, settings::readSettingFile(file));
        } else {
            QVERIFY(!settings::readSettingFile(file).has_value());
        }
        QVERIFY_THROWS_EXCEPTION(contacts::IoError, settings::writeSettingFile(file, settings::SettingRecord{true, false}));
    }
};

QTEST_GUILESS_MAIN(TestSettingFile)
#include "tst_settingfile.moc"
