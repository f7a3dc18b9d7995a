#include "BaseFixture.h"
#include "BirthdayReminder.h"
#include "BirthdayScan.h"
#include "Clock.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Launcher.h"
#include "WindowFont.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using fixture::born;
using fixture::contact;

namespace {

struct Due {
    QString fio;
    int daysLeft = 0;
    int times = 1;
};

// Each line separator becomes a paragraph break, the new paragraph taking the format of the one it
// leaves and the colour of the separator: the reminder as it was made when every line was a paragraph.
void splitLinesIntoParagraphs(QTextDocument& document) {
    const QString text = document.toRawText();
    for (qsizetype at = text.size() - 1; at >= 0; --at) {
        if (text[at] != QChar::LineSeparator) {
            continue;
        }
        QTextCursor cursor(&document);
        cursor.setPosition(static_cast<int>(at));
        cursor.setPosition(static_cast<int>(at + 1), QTextCursor::KeepAnchor);
        const QTextCharFormat colour = cursor.charFormat();
        const QTextBlockFormat paragraph = cursor.blockFormat();
        cursor.removeSelectedText();
        cursor.insertBlock(paragraph, colour);
    }
}

// The reminder as a rich text area laid out every line of it: a QTextEdit of the area's size, face,
// colours and scroll bars, holding the same document, shown from its beginning.
std::unique_ptr<QTextEdit> drawnAsRichText(const QPlainTextEdit& area) {
    auto rich = std::make_unique<QTextEdit>();
    rich->setFrameShape(QFrame::NoFrame);
    rich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rich->setLineWrapMode(QTextEdit::WidgetWidth);
    QFont font = platform::windowFont();
    font.setPixelSize(21);
    font.setBold(true);
    rich->setFont(font);
    QPalette palette = rich->palette();
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    rich->setPalette(palette);
    QTextDocument* copy = area.document()->clone(rich.get());
    // A clone's first paragraph takes the format of the paragraph it went into: give back each its own.
    for (QTextBlock from = area.document()->begin(), to = copy->begin(); from.isValid() && to.isValid();
         from = from.next(), to = to.next()) {
        QTextCursor(to).setBlockFormat(from.blockFormat());
        QTextCursor(to).setBlockCharFormat(from.charFormat());
    }
    splitLinesIntoParagraphs(*copy);
    // The rich layout centres by the paragraphs' own alignment, never by the document's option.
    QTextOption option = copy->defaultTextOption();
    option.setAlignment(Qt::AlignLeft);
    copy->setDefaultTextOption(option);
    rich->setDocument(copy);
    if (copy->blockCount() != tracker::lineCount(area)) {
        qWarning("the rich text has %d paragraphs for %d lines", copy->blockCount(), tracker::lineCount(area));
        return nullptr;
    }
    rich->resize(area.size());
    rich->moveCursor(QTextCursor::Start);
    // Focused in an active window, as the area is, so both draw their text cursor.
    rich->show();
    QApplication::setActiveWindow(rich.get());
    rich->setFocus();
    return rich;
}

int differingPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            differing += one.pixel(x, y) == other.pixel(x, y) ? 0 : 1;
        }
    }
    return differing;
}

int inkPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += image.pixel(x, y) == background ? 0 : 1;
        }
    }
    return ink;
}

} // namespace

Q_DECLARE_METATYPE(QList<Due>)

// The reminder's area lays out only the lines it shows; what it shows must be, pixel for pixel, what a
// rich text area laying out every line shows for the same text.
class TestReminderLook : public QObject {
    Q_OBJECT
private slots:
    // A cursor that never blinks: both areas draw it whenever they are grabbed.
    void initTestCase() { QApplication::setCursorFlashTime(0); }

    void firstScreenAsRichText_data() {
        QTest::addColumn<QList<Due>>("due");
        const QString longName = "Константинопольский Александр Александрович Длиннофамильный-Двойной";
        QTest::newRow("one birthday today") << QList<Due>{{"Иванов Иван", 0}};
        QTest::newRow("a name wrapped over lines") << QList<Due>{{longName, 0}, {longName, 3}};
        QTest::newRow("a word longer than the line")
            << QList<Due>{{"Ааааааааааааааааааааааааааааааааааааааааааааааааааааааааааа", 1}};
        QTest::newRow("an empty name") << QList<Due>{{"", 0}, {"", 2}};
        QTest::newRow("more than the area holds, today first")
            << QList<Due>{{"Петров Пётр", 4, 30}, {"Сидорова Анна", 0, 20}, {"Козлов", 5, 10}};
        QTest::newRow("more than the reminder shows") << QList<Due>{{"Многие", 1, 1005}};
    }

    void firstScreenAsRichText() {
        QFETCH(QList<Due>, due);
        const QDate today(2026, 6, 15);
        std::vector<contacts::ContactRecord> records;
        for (const Due& one : due) {
            for (int i = 0; i < one.times; ++i) {
                records.push_back(contact(one.fio, born(1980, 6, 15 + one.daysLeft)));
            }
        }
        QTemporaryDir dir;
        QVERIFY(fixture::writeBase(dir.filePath("Base.dat"), records));
        platform::FakeClock clock(QDateTime(today, QTime(9, 0)));
        platform::FakeLauncher launcher;
        tracker::TrackerServices services;
        services.folders = {dir.path().toStdString(), dir.path().toStdString()};
        services.clock = &clock;
        services.launcher = &launcher;
        services.createMessages = [](QWidget*) { return std::make_unique<platform::FakeMessageService>(); };
        services.trayAvailable = [] { return false; };
        tracker::BirthdayReminder reminder(std::move(services));
        auto* area = reminder.findChild<QPlainTextEdit*>("RzRichEdit1");
        QVERIFY(area);

        reminder.startWatching();
        QVERIFY(QTest::qWaitForWindowExposed(&reminder));

        const QImage shown = area->grab().toImage();
        const std::unique_ptr<QTextEdit> rich = drawnAsRichText(*area);
        QVERIFY(rich);
        QVERIFY(QTest::qWaitForWindowActive(rich.get()));
        QCOMPARE(rich->toPlainText(), area->toPlainText());
        const QImage expected = rich->grab().toImage();
        QVERIFY(inkPixels(expected) > 500); // there is text on the screen compared
        QCOMPARE(differingPixels(shown, expected), 0);
    }
};

QTEST_MAIN(TestReminderLook)
#include "tst_reminderlook.moc"
