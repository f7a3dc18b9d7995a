#include <SpreadsheetApp.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stand-in for xdg-mime: remembers its arguments, prints `answer` and exits with `status`.
QString writeFakeXdgMime(const QTemporaryDir& dir, const QByteArray& answer, int status) {
    const QString path = dir.filePath(QStringLiteral("xdg-mime"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        return {};
    }
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nprintf '" + answer + "'\nexit " +
                 QByteArray::number(status) + "\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestSpreadsheetApp : public QObject {
    Q_OBJECT
private slots:
    void answer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("exists");
        QTest::newRow("an application is registered") << QByteArray("libreoffice-calc.desktop\\n") << 0 << true;
        QTest::newRow("nothing registered") << QByteArray("") << 0 << false;
        QTest::newRow("only blanks") << QByteArray("  \\n") << 0 << false;
        QTest::newRow("query failed") << QByteArray("libreoffice-calc.desktop\\n") << 4 << false;
    }

    void answer() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString program = writeFakeXdgMime(dir, answer, status);
        QVERIFY(!program.isEmpty());
        QCOMPARE(platform::createSpreadsheetAppCheck(program)->progIDExists(QStringLiteral("Excel.Application")),
                 exists);
        QFile args(dir.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(),
                 QByteArray("query\ndefault\napplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet\n"));
    }

    void missingXdgMimeMeansNotInstalled() {
        QTemporaryDir dir;
        QVERIFY(!platform::createSpreadsheetAppCheck(dir.filePath(QStringLiteral("no-such-program")))
                     ->progIDExists(QStringLiteral("Excel.Application")));
    }
};

QTEST_MAIN(TestSpreadsheetApp)
#include "tst_spreadsheetapp.moc"
