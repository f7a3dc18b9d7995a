#include "BirthdayScan.h"

#include "Clock.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "DateNumber.h"
#include "ProgramFolder.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace tracker {
namespace {

// Slots read per system call; the scan is one short pass over a small file.
constexpr std::int64_t kSlotsPerRead = 256;

void AddIfDue(DayLists& lists, const contacts::TZapis& zapis, const QDate& today) {
    if (zapis.Deleted != 0) {
        return;
    }
    const auto birth = contacts::CivilFromDateNumber(zapis.DataRojd);
    if (!birth || birth->month != today.month()) {
        return;
    }
    const int daysLeft = birth->day - today.day();
    if (daysLeft >= 0 && daysLeft <= kLookAheadDays) {
        lists[static_cast<std::size_t>(daysLeft)].push_back(zapis.FIO);
    }
}

QString DaysLeftText(int daysLeft) {
    switch (daysLeft) {
    case 1:
        return QStringLiteral("остался 1 день.");
    case 5:
        return QStringLiteral("осталось 5 дней.");
    default:
        return QStringLiteral("осталось %1 дня.").arg(daysLeft);
    }
}

// Appends one announcement as a line of its own at the end, in its colour, every paragraph centred.
void AppendLine(QTextCursor& cursor, const QString& text, const QColor& colour) {
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat coloured;
    coloured.setForeground(colour);
    const QStringList paragraphs = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0 || !cursor.document()->isEmpty()) {
            cursor.insertBlock(centred, coloured);
        } else {
            cursor.setBlockFormat(centred);
            cursor.setBlockCharFormat(coloured);
        }
        cursor.insertText(paragraphs[i], coloured);
    }
}

// All announcements in one edit block: the text area lays itself out once, not after every paragraph.
void AppendAll(QTextEdit& area, const DayLists& lists) {
    QTextCursor cursor(area.document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (int daysLeft = 0; daysLeft <= kLookAheadDays; ++daysLeft) {
        const QColor& colour = daysLeft == 0 ? kTodayColour : kSoonColour;
        for (const std::string& fio : lists[static_cast<std::size_t>(daysLeft)]) {
            AppendLine(cursor, AnnouncementText(daysLeft, fio), colour);
        }
    }
    cursor.endEditBlock();
}

void ClearCentred(QTextEdit& area) {
    area.clear();
    area.setAlignment(Qt::AlignHCenter);
}

} // namespace

DayLists CollectBirthdays(contacts::ContactFile& file, const QDate& today) {
    DayLists lists;
    for (auto batch = file.ReadMany(kSlotsPerRead); !batch.empty(); batch = file.ReadMany(kSlotsPerRead)) {
        for (const contacts::TZapis& zapis : batch) {
            AddIfDue(lists, zapis, today);
        }
    }
    return lists;
}

QString AnnouncementText(int daysLeft, const std::string& fio) {
    const QString name = QString::fromStdU16String(contacts::FromCp1251(fio));
    if (daysLeft == 0) {
        return QStringLiteral("\rСегодня день рождения у\r") + name + QLatin1Char('.');
    }
    return QStringLiteral("\rДо дня рождения\r") + name + QLatin1Char('\r') + DaysLeftText(daysLeft);
}

void ScanBirthdays(QTextEdit& area, const std::string& folder, const platform::Clock& clock) {
    const std::string path = contacts::BasePath(folder);
    if (!contacts::FileExists(path)) {
        return;
    }
    ClearCentred(area);
    // One date for the whole pass, so a scan running over midnight cannot mix two days.
    const QDate today = clock.Now().date();
    contacts::ContactFile file(path);
    const DayLists lists = CollectBirthdays(file, today);
    file.Close();
    AppendAll(area, lists);
    // The area has no scroll bars: the reader must see the first announcement, today's, not the last.
    area.moveCursor(QTextCursor::Start);
}

int LineCount(const QTextEdit& area) {
    return area.document()->isEmpty() ? 0 : area.document()->blockCount();
}

} // namespace tracker
