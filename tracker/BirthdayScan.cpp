#include "BirthdayScan.h"

#include "Clock.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "DateNumber.h"
#include "ProgramFolder.h"
#include "ReminderText.h"

#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace tracker {
namespace {

// Slots read per system call; the scan is one short pass over a small file.
constexpr std::int64_t kSlotsPerRead = 256;

// Only the Deleted byte and the date are looked at for every slot; the name only for those shown.
void addIfDue(DayLists& lists, SlotBytes slot, const QDate& today) {
    if (contacts::decodeRecordDeleted(slot) != 0) {
        return;
    }
    const auto birth = contacts::civilFromDateNumber(contacts::decodeRecordDataRojd(slot));
    if (!birth || birth->month != today.month()) {
        return;
    }
    const int daysLeft = birth->day - today.day();
    if (daysLeft < 0 || daysLeft > kLookAheadDays) {
        return;
    }
    DayList& list = lists[static_cast<std::size_t>(daysLeft)];
    // No more names than the reminder can show are kept, whichever day they fall on.
    if (list.count++ < kMostAnnouncements) {
        list.names.push_back(contacts::decodeRecordFIO(slot));
    }
}

QString daysLeftText(int daysLeft) {
    switch (daysLeft) {
    case 1:
        return QStringLiteral("остался 1 день.");
    case 5:
        return QStringLiteral("осталось 5 дней.");
    default:
        return QStringLiteral("осталось %1 дня.").arg(daysLeft);
    }
}

void clearCentred(QTextEdit& area) {
    area.clear();
    area.setAlignment(Qt::AlignHCenter);
}

bool noneDue(const DayLists& lists) {
    return std::all_of(lists.begin(), lists.end(), [](const DayList& list) { return list.count == 0; });
}

} // namespace

void readEverySlot(contacts::ContactFile& file, const std::function<void(SlotBytes)>& visit) {
    std::vector<std::uint8_t> buffer;
    while (const std::int64_t count = file.readRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < count; ++i) {
            visit(
                SlotBytes(buffer.data() + static_cast<std::size_t>(i) * contacts::kRecordSize, contacts::kRecordSize));
        }
    }
}

DayLists collectBirthdays(contacts::ContactFile& file, const QDate& today) {
    DayLists lists;
    readEverySlot(file, [&lists, &today](SlotBytes slot) { addIfDue(lists, slot, today); });
    return lists;
}

QString announcementText(int daysLeft, const std::string& fio) {
    const QString name = QString::fromStdU16String(contacts::fromCp1251(fio));
    if (daysLeft == 0) {
        return QStringLiteral("\rСегодня день рождения у\r") + name + QLatin1Char('.');
    }
    return QStringLiteral("\rДо дня рождения\r") + name + QLatin1Char('\r') + daysLeftText(daysLeft);
}

void scanBirthdays(QTextEdit& area, const std::string& folder, const platform::Clock& clock) {
    const std::string path = contacts::basePath(folder);
    if (!contacts::fileExists(path)) {
        return;
    }
    clearCentred(area);
    // One date for the whole pass, so a scan running over midnight cannot mix two days.
    const QDate today = clock.now().date();
    contacts::ContactFile file(path);
    const DayLists lists = collectBirthdays(file, today);
    file.close();
    if (noneDue(lists)) {
        return;
    }
    showAnnouncements(area, lists);
    // The area has no scroll bars: the reader must see the first announcement, today's, not the last.
    area.moveCursor(QTextCursor::Start);
}

int lineCount(const QTextEdit& area) {
    return area.document()->isEmpty() ? 0 : area.document()->blockCount();
}

} // namespace tracker
