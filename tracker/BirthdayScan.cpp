#include "BirthdayScan.h"

#include "Clock.h"
#include "ContactFile.h"
#include "Cp1251.h"
#include "DateNumber.h"
#include "ProgramFolder.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <span>

namespace tracker {
namespace {

// Slots read per system call; the scan is one short pass over a small file.
constexpr std::int64_t kSlotsPerRead = 256;

// Only the Deleted byte and the date are looked at for every slot; the name only for those announced.
void AddIfDue(DayLists& lists, std::span<const std::uint8_t, contacts::kZapisSize> slot, const QDate& today) {
    if (contacts::DecodeZapisDeleted(slot) != 0) {
        return;
    }
    const auto birth = contacts::CivilFromDateNumber(contacts::DecodeZapisDataRojd(slot));
    if (!birth || birth->month != today.month()) {
        return;
    }
    const int daysLeft = birth->day - today.day();
    if (daysLeft >= 0 && daysLeft <= kLookAheadDays) {
        lists[static_cast<std::size_t>(daysLeft)].push_back(contacts::DecodeZapisFIO(slot));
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

// One day's announcements as one text, each "\r" a paragraph break. Each announcement starts a
// paragraph of its own, so all but the document's first begin with a break.
QString DayText(int daysLeft, const std::vector<std::string>& names, bool startsDocument) {
    QString text;
    for (const std::string& fio : names) {
        if (!startsDocument) {
            text += QLatin1Char('\r');
        }
        startsDocument = false;
        text += AnnouncementText(daysLeft, fio);
    }
    text.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
    return text;
}

// Every paragraph centred, today's red and the others grey. The text goes in by colour, not by
// paragraph: a document takes one long insertion far faster than thousands of short ones.
void AppendAll(QTextDocument& document, const DayLists& lists) {
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred); // paragraphs made by the insertions below take this format
    bool first = true;
    for (int daysLeft = 0; daysLeft <= kLookAheadDays; ++daysLeft) {
        const auto& names = lists[static_cast<std::size_t>(daysLeft)];
        if (names.empty()) {
            continue;
        }
        QTextCharFormat coloured;
        coloured.setForeground(daysLeft == 0 ? kTodayColour : kSoonColour);
        if (first) {
            cursor.setBlockCharFormat(coloured); // the empty first line shows in the first colour
        }
        cursor.insertText(DayText(daysLeft, names, first), coloured);
        first = false;
    }
    cursor.endEditBlock();
}

// The announcements go into a new document that no view lays out while it grows, with no undo history
// to keep; the area then lays out the part it shows at once and the rest in the background. Filling
// the area's own document made it lay out every paragraph as it came, several times the file's read.
void ShowAnnouncements(QTextEdit& area, const DayLists& lists) {
    const QPointer<QTextDocument> shown = area.document();
    auto* document = new QTextDocument(&area);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(shown->defaultFont());
    document->setDefaultTextOption(shown->defaultTextOption());
    document->setDocumentMargin(shown->documentMargin());
    AppendAll(*document, lists);
    document->setUndoRedoEnabled(true);
    area.setDocument(document);
    // The area deletes a document it made itself; one an earlier scan made is ours to delete.
    if (shown != nullptr && shown->parent() == &area) {
        delete shown.data();
    }
}

void ClearCentred(QTextEdit& area) {
    area.clear();
    area.setAlignment(Qt::AlignHCenter);
}

bool IsEmpty(const DayLists& lists) {
    return std::all_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); });
}

} // namespace

DayLists CollectBirthdays(contacts::ContactFile& file, const QDate& today) {
    DayLists lists;
    std::vector<std::uint8_t> buffer;
    while (const std::int64_t count = file.ReadRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < count; ++i) {
            const auto offset = static_cast<std::size_t>(i) * contacts::kZapisSize;
            AddIfDue(lists, std::span<const std::uint8_t, contacts::kZapisSize>(buffer.data() + offset, contacts::kZapisSize),
                     today);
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
    if (IsEmpty(lists)) {
        return;
    }
    ShowAnnouncements(area, lists);
    // The area has no scroll bars: the reader must see the first announcement, today's, not the last.
    area.moveCursor(QTextCursor::Start);
}

int LineCount(const QTextEdit& area) {
    return area.document()->isEmpty() ? 0 : area.document()->blockCount();
}

} // namespace tracker
