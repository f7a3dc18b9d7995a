#include "BirthdayScan.h"

#include "Clock.h"
#include "ContactFile.h"
#include "DueDays.h"
#include "ProgramFolder.h"
#include "ReminderText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>

namespace tracker {
namespace {

// Only the Deleted byte and the date are looked at for every slot; the name only for those shown.
void addIfDue(DayLists& lists, SlotBytes slot, const DueDays& due) {
    if (contacts::decodeRecordDeleted(slot) != 0) {
        return;
    }
    const int daysLeft = due.daysLeft(contacts::decodeRecordDataRojd(slot));
    if (daysLeft < 0) {
        return;
    }
    // The reminder shows the days in order, so a name comes after every one counted for its day and the
    // days before it; once those fill the reminder, it will never be shown, and it is only counted.
    std::int64_t before = 0;
    for (int day = 0; day <= daysLeft; ++day) {
        before += lists[static_cast<std::size_t>(day)].count;
    }
    DayList& list = lists[static_cast<std::size_t>(daysLeft)];
    ++list.count;
    if (before < kMostAnnouncements) {
        list.names.push_back(contacts::decodeRecordFIO(slot));
    }
}

// What the user may type into the emptied area is centred too: the plain text layout centres by the
// document's option, the paragraph keeps the alignment for anyone reading the text's formats.
void clearCentred(QPlainTextEdit& area) {
    area.clear();
    QTextDocument& document = *area.document();
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document.setDefaultTextOption(option);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor(&document).setBlockFormat(centred);
}

bool noneDue(const DayLists& lists) {
    return std::all_of(lists.begin(), lists.end(), [](const DayList& list) { return list.count == 0; });
}

} // namespace

DayLists collectBirthdays(contacts::ContactFile& file, const QDate& today) {
    DayLists lists;
    const DueDays due(today.month(), today.day(), kLookAheadDays);
    readEverySlot(file, [&lists, &due](SlotBytes slot) { addIfDue(lists, slot, due); });
    return lists;
}

void scanBirthdays(QPlainTextEdit& area, const std::string& folder, const platform::Clock& clock) {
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
    // Before the window is first shown the area is smaller than a line, and bringing the cursor "into
    // view" there scrolls the first announcement's empty first line out of it.
    area.verticalScrollBar()->setValue(0);
}

int lineCount(const QPlainTextEdit& area) {
    const QTextDocument& document = *area.document();
    if (document.isEmpty()) {
        return 0;
    }
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines += 1 + static_cast<int>(block.text().count(QChar::LineSeparator));
    }
    return lines;
}

} // namespace tracker
