/*
 * Checks the About dialog's layout, its two link labels and its closing, against a fake launcher.
 * Each test builds a Fixture, which shows the form and waits until it is exposed, so grabs,
 * geometry and clicks act on a real window. The launcher records the URLs handed to it, and each
 * test sets whether it reports success. Clicking RzLabel5 or RzLabel6 must hand over exactly one
 * URL, while the other labels and closing open nothing.
 */
#include "AboutDialog.h"
#include "FakeLauncher.h"
#include "Launcher.h"
#include "MakerAddresses.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUrlQuery>
#include <QtTest>

namespace {

struct Fixture {
    platform::FakeLauncher launcher;
    // Declared after launcher so the dialog is constructed with an existing launcher.
    settings::AboutDialog form{launcher};

    Fixture() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    QLabel* labelNamed(const char* name) { return form.findChild<QLabel*>(name); }
};

} // namespace

class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    // The two links are drawn underlined: a row of link-coloured pixels runs under most of each text.
    void linksAreUnderlined() {
        Fixture fixture;
        for (const char* name : {"RzLabel5", "RzLabel6"}) {
            QLabel* link = fixture.labelNamed(name);
            const QImage shot = link->grab().toImage();
            const QColor ink = link->palette().color(QPalette::WindowText);
            const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
            int longestRun = 0;
            for (int y = 0; y < shot.height(); ++y) {
                int run = 0;
                for (int x = 0; x < shot.width(); ++x) {
                    // Finds the longest horizontal run of pixels exactly in the text colour,
                    // across every row of the grab.
                    run = shot.pixelColor(x, y) == ink ? run + 1 : 0;
                    longestRun = std::max(longestRun, run);
                }
            }
            // The underline must span at least nine tenths of the text's advance: for a text 200
            // pixels wide, a run of 180.
            QVERIFY2(longestRun >= textWidth * 9 / 10,
                     qPrintable(QString("%1: longest line %2 of %3").arg(name).arg(longestRun).arg(textWidth)));
        }
    }

    void looksAsDesigned() {
        Fixture fixture;
        QCOMPARE(fixture.form.windowTitle(), QString("О программе"));
        QCOMPARE(fixture.form.size(), QSize(238, 241));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(fixture.form.minimumSize(), fixture.form.maximumSize());
        QVERIFY(fixture.form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!fixture.form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!fixture.form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        auto* panel = fixture.form.findChild<QFrame*>("RzPanel1");
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), QRect(0, 0, 238, 241));

        QCOMPARE(fixture.labelNamed("RzLabel3")->text(), QString("Сайт программы:"));
        QCOMPARE(fixture.labelNamed("RzLabel3")->pos(), QPoint(16, 24));
        for (const char* name : {"RzLabel3", "RzLabel4"}) {
            // Each caption's preferred width must fit its box, so no text is clipped.
            QVERIFY(fixture.labelNamed(name)->sizeHint().width() <= fixture.labelNamed(name)->width());
        }
        QCOMPARE(fixture.labelNamed("RzLabel4")->text(), QString("E-Mail:"));
        QCOMPARE(fixture.labelNamed("RzLabel4")->pos(), QPoint(16, 40));
        QCOMPARE(fixture.labelNamed("RzLabel5")->pos(), QPoint(112, 24));
        QCOMPARE(fixture.labelNamed("RzLabel6")->pos(), QPoint(56, 40));
        QCOMPARE(fixture.labelNamed("RzLabel2")->geometry(), QRect(8, 72, 221, 117));
        // Laid out as the label lays it out: nine non-empty lines that fit its box.
        QTextDocument notice;
        notice.setDefaultFont(fixture.labelNamed("RzLabel2")->font());
        notice.setHtml(fixture.labelNamed("RzLabel2")->text());
        notice.setDocumentMargin(0);
        // Line breaks from the markup come out of toRawText as QChar::LineSeparator, so splitting
        // on it counts the notice's lines. The idealWidth check below shows that none of them
        // needs wrapping.
        const QStringList lines = notice.toRawText().split(QChar::LineSeparator);
        QCOMPARE(lines.size(), 9);
        for (const QString& line : lines) {
            QVERIFY(!line.trimmed().isEmpty());
        }
        QVERIFY2(notice.idealWidth() <= 221, qPrintable(QString::number(notice.idealWidth())));
        QVERIFY2(notice.size().height() <= 117, qPrintable(QString::number(notice.size().height())));
        auto* close = fixture.form.findChild<QPushButton*>("FlatButtonClose");
        QCOMPARE(close->text(), QString("Закрыть"));
        QCOMPARE(close->geometry(), QRect(144, 208, 81, 25));
        QVERIFY(close->isFlat());
        QVERIFY(!close->icon().isNull());
    }

    // Bold, underlined, in the link colour, with the hand cursor, and wide enough for the whole address.
    void linksLookLikeLinks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("web") << "RzLabel5" << QString(settings::kMakerWebText);
        QTest::newRow("mail") << "RzLabel6" << QString(settings::kMakerMailAddress);
    }
    void linksLookLikeLinks() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Fixture fixture;
        QLabel* link = fixture.labelNamed(name.toLatin1().constData());
        QCOMPARE(link->text(), text);
        QVERIFY(link->font().bold());
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pixelSize(), 11);
        // WindowText equal to Link means the text is drawn in the link colour.
        QCOMPARE(link->palette().color(QPalette::WindowText), link->palette().color(QPalette::Link));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->sizeHint().width() <= link->width());
        // right() is inclusive, so staying below 238 keeps the label inside the dialog's width.
        QVERIFY(link->geometry().right() < 238);
    }

    // The desktop gets the exact address; nothing else happens, even when no program takes it.
    void linksGoToTheDesktop_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("address");
        const QString web = "https://vellumar.example.org";
        const QString mail = "mailto:support@vellumar.example.org?subject=Vellumar v4.0";
        QTest::newRow("web") << "RzLabel5" << true << web;
        QTest::newRow("web, no browser") << "RzLabel5" << false << web;
        QTest::newRow("mail") << "RzLabel6" << true << mail;
        QTest::newRow("mail, no mail program") << "RzLabel6" << false << mail;
    }
    void linksGoToTheDesktop() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QFETCH(QString, address);
        Fixture fixture;
        // With succeed false, the dialog must still hand over one URL, start nothing else, and
        // stay open.
        fixture.launcher.succeed = taken;

        QTest::mouseClick(fixture.labelNamed(name.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(fixture.launcher.openedUrls.size(), 1);
        const QUrl url = fixture.launcher.openedUrls[0];
        QVERIFY(url.isValid());
        QCOMPARE(url.toString(), address);
        QVERIFY(fixture.launcher.startedPrograms.isEmpty());
        QVERIFY(fixture.form.isVisible());
    }

    // The space of the subject reaches the mail program as a space, not as a literal "%20".
    void mailSubjectDecodesToTheTitle() {
        Fixture fixture;
        QTest::mouseClick(fixture.labelNamed("RzLabel6"), Qt::LeftButton);
        QCOMPARE(fixture.launcher.openedUrls.size(), 1);
        const QUrl url = fixture.launcher.openedUrls[0];
        QCOMPARE(url.scheme(), QString("mailto"));
        QCOMPARE(url.path(), QString("support@vellumar.example.org"));
        QCOMPARE(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded), QString("Vellumar v4.0"));
        // toEncoded percent-encodes the space as %20, while the fully decoded query keeps a plain
        // space.
        QCOMPARE(url.toEncoded(), QByteArray("mailto:support@vellumar.example.org?subject=Vellumar%20v4.0"));
    }

    void labelsAreNotLinks() {
        Fixture fixture;
        for (const char* name : {"RzLabel2", "RzLabel3", "RzLabel4"}) {
            QTest::mouseClick(fixture.labelNamed(name), Qt::LeftButton);
        }
        QVERIFY(fixture.launcher.openedUrls.isEmpty());
    }

    void closing_data() {
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("Закрыть") << false;
        QTest::newRow("title bar") << true;
    }
    void closing() {
        QFETCH(bool, byTitleBar);
        Fixture fixture;
        if (byTitleBar) {
            // close() is what the title-bar button triggers.
            fixture.form.close();
        } else {
            QTest::mouseClick(fixture.form.findChild<QPushButton*>("FlatButtonClose"), Qt::LeftButton);
        }
        QVERIFY(!fixture.form.isVisible());
        QVERIFY(fixture.launcher.openedUrls.isEmpty());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
