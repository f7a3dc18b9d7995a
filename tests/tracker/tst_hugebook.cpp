// A book grown huge by damage: a sparse file of about a gigabyte whose slots are all zero bytes, so
// every one of them is a live contact without a name, born on 30 December (date number 0). On that
// day the tracker must still show its reminder and settle, in bounded time and memory.
#include "BirthdayReminder.h"
#include "BirthdayScan.h"
#include "Clock.h"
#include "ContactRecord.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Launcher.h"
#include "Watchdog.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <chrono>
#include <sys/resource.h>

namespace {

constexpr std::int64_t kDefaultSlots = 1'470'000;

std::int64_t slotsToWrite() {
    bool ok = false;
    const qint64 value = qEnvironmentVariableIntValue("HUGE_BOOK_SLOTS", &ok);
    return ok && value > 0 ? value : kDefaultSlots;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

class TestHugeBook : public QObject {
    Q_OBJECT
private slots:
    void reminderOfAHugeBookComesAndSettles() {
        const std::int64_t slotCount = slotsToWrite();
        QTemporaryDir dir;
        QFile base(dir.filePath("Base.dat"));
        QVERIFY(base.open(QIODevice::WriteOnly) && base.resize(slotCount * contacts::kRecordSize)); // holes only
        base.close();
        platform::FakeClock clock(QDateTime(QDate(2026, 12, 30), QTime(9, 0)));
        platform::FakeLauncher launcher;
        platform::FakeMessageService* messages = nullptr;
        tracker::TrackerServices services;
        services.folders = {dir.path().toStdString(), dir.path().toStdString()};
        services.clock = &clock;
        services.launcher = &launcher;
        services.createMessages = [&messages](QWidget*) {
            auto made = std::make_unique<platform::FakeMessageService>();
            messages = made.get();
            return made;
        };
        tracker::BirthdayReminder reminder(std::move(services));
        auto* area = reminder.findChild<QPlainTextEdit*>("RzRichEdit1");
        QVERIFY(area);
        const long peakBefore = peakMegabytes();

        const Watchdog watchdog(std::chrono::minutes(4), "the huge book was not through");
        QElapsedTimer elapsed;
        elapsed.start();
        reminder.startWatching();
        const qint64 scanned = elapsed.elapsed();
        QVERIFY(QTest::qWaitForWindowExposed(&reminder));
        reminder.grab();
        // Whatever layout the area would still do later, done here to its end.
        area->document()->documentLayout()->documentSize();
        const qint64 settled = elapsed.elapsed();

        qInfo("%lld slots: scan and reminder %lld ms, shown and laid out %lld ms, peak memory %ld MB (%ld MB before)",
              static_cast<long long>(slotCount), scanned, settled, peakMegabytes(), peakBefore);
        QVERIFY(messages->shown.isEmpty());
        QVERIFY(reminder.isVisible());
        const QTextDocument* document = area->document();
        const QChar nextLine = QChar::LineSeparator;
        QCOMPARE(document->begin().text(), nextLine + QStringLiteral("Сегодня день рождения у") + nextLine + ".");
        // The first thousand are shown, three lines each; one more paragraph of two lines counts the others.
        QCOMPARE(document->blockCount(), 1000 + 1);
        QCOMPARE(tracker::lineCount(*area), 3 * 1000 + 2);
        QCOMPARE(document->lastBlock().text(), nextLine + QStringLiteral("… и ещё %1").arg(slotCount - 1000));
        QCOMPARE(document->lastBlock().charFormat().foreground().color(), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestHugeBook)
#include "tst_hugebook.moc"
