#pragma once

#include "ContactFile.h"
#include "ContactRecord.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace platform {
class Clock;
}

namespace tracker {

// Today and the next five days; the look-ahead never leaves the current month.
inline constexpr int kLookAheadDays = 5;

// The reminder shows at most this many announcements, then says how many more there are. No personal
// book comes near it; a damaged one with a million nameless slots on one date would otherwise keep
// the tracker composing and laying out text for many minutes and take gigabytes.
inline constexpr std::int64_t kMostAnnouncements = 1000;

// The birthdays due on one day: the names (code-page-1251 bytes, as stored) in file order, only those
// the reminder may still show, and the count of them all.
struct DayList {
    std::vector<std::string> names;
    std::int64_t count = 0;
};

// By the number of days until the birthday; list 0 is today.
using DayLists = std::array<DayList, kLookAheadDays + 1>;

inline const QColor kTodayColour{255, 0, 0};
inline const QColor kSoonColour{128, 128, 128};

using SlotBytes = std::span<const std::uint8_t, contacts::kRecordSize>;

// Slots read per system call: about a megabyte, so a large book takes few calls and few lock round trips.
inline constexpr std::int64_t kSlotsPerRead = 1440;

// Hands every whole slot from the file's position to its end to `visit`, read in batches as the scan
// reads them. A template, so the visit of each of a large book's slots is no indirect call.
template <typename Visit> void readEverySlot(contacts::ContactFile& file, Visit&& visit) {
    std::vector<std::uint8_t> buffer;
    while (const std::int64_t count = file.readRawSlots(kSlotsPerRead, buffer)) {
        for (std::int64_t i = 0; i < count; ++i) {
            visit(
                SlotBytes(buffer.data() + static_cast<std::size_t>(i) * contacts::kRecordSize, contacts::kRecordSize));
        }
    }
}

// Reads every whole slot from the file's position to its end. A live record (Deleted == 0) goes to
// list k when its month is today's and its day is today's day + k; the year plays no part.
// The sum is plain arithmetic, so on the 30th nothing of the next month is announced.
DayLists collectBirthdays(contacts::ContactFile& file, const QDate& today);

// Rebuilds the reminder text from "Base.dat" in `folder`: red announcements for today, then grey
// ones day by day, each centred. A missing file leaves the text as it was. The text is cleared
// before the file is opened, so a scan that raises contacts::IoError leaves it empty.
void scanBirthdays(QPlainTextEdit& area, const std::string& folder, const platform::Clock& clock);

// Lines of the text area, those that paragraphs and line separators begin; wrapping adds none. An empty
// area has none, which tells the callers there is nothing to show.
int lineCount(const QPlainTextEdit& area);

} // namespace tracker
