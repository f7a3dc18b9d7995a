#include "ReminderText.h"

#include "Cp1251.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>
#include <string_view>

namespace tracker {
namespace {

// The fixed text around the name in one day's announcements, made once for all of that day's names. An
// announcement's lines are held apart by line separators (U+2028), and the first line shown is empty.
struct AnnouncementFrame {
    QString before;
    QString after;
};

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

AnnouncementFrame announcementFrame(int daysLeft) {
    const QChar nextLine = QChar::LineSeparator;
    if (daysLeft == 0) {
        return {nextLine + QStringLiteral("Сегодня день рождения у") + nextLine, QStringLiteral(".")};
    }
    return {nextLine + QStringLiteral("До дня рождения") + nextLine, nextLine + daysLeftText(daysLeft)};
}

// The name is decoded straight into the text: a reminder holds up to a thousand of them.
void appendAnnouncement(QString& text, const AnnouncementFrame& frame, std::string_view fio) {
    text += frame.before;
    const qsizetype at = text.size();
    text.resize(at + static_cast<qsizetype>(fio.size()));
    contacts::fromCp1251(fio, reinterpret_cast<char16_t*>(text.data() + at));
    text += frame.after;
}

// Text in one colour. Every announcement is a paragraph of its own, its lines held apart by line
// separators, so all but the document's first begin with a paragraph break.
class ColourRun {
public:
    ColourRun(bool startsDocument, qsizetype expectedLength) : startsDocument_(startsDocument) {
        text_.reserve(expectedLength);
    }

    // The text, ready for the next paragraph's own.
    QString& nextParagraph() {
        if (!startsDocument_) {
            text_ += QChar::ParagraphSeparator;
        }
        startsDocument_ = false;
        return text_;
    }

    const QString& text() const { return text_; }

private:
    QString text_;
    bool startsDocument_;
};

// The length of one day's announcements, so that their text is made in one piece of memory.
qsizetype dayTextLength(const AnnouncementFrame& frame, std::span<const std::string> names) {
    const auto nameBytes = std::transform_reduce(names.begin(), names.end(), std::size_t{0}, std::plus<>(),
                                                 [](const std::string& fio) { return fio.size(); });
    const auto frameLength = frame.before.size() + frame.after.size() + 1; // and the paragraph break
    return static_cast<qsizetype>(names.size()) * frameLength + static_cast<qsizetype>(nameBytes);
}

// Announcements not shown: the rest of list `daysLeft` after `shown`, and every later list.
std::int64_t leftOut(const DayLists& lists, int daysLeft, std::int64_t shown) {
    std::int64_t left = lists[static_cast<std::size_t>(daysLeft)].count - shown;
    for (int later = daysLeft + 1; later <= kLookAheadDays; ++later) {
        left += lists[static_cast<std::size_t>(later)].count;
    }
    return left;
}

// One day's announcements in its colour, as many as there is `room` for; when some are left out, the
// line that counts them ends the text. Returns false then: nothing more goes in.
bool appendDay(QTextCursor& cursor, const DayLists& lists, int daysLeft, std::int64_t& room, bool first) {
    const DayList& list = lists[static_cast<std::size_t>(daysLeft)];
    QTextCharFormat coloured;
    coloured.setForeground(daysLeft == 0 ? kTodayColour : kSoonColour);
    if (first) {
        cursor.setBlockCharFormat(coloured); // the empty first line shows in the first colour
    }
    const auto shown = std::min<std::int64_t>(room, static_cast<std::int64_t>(list.names.size()));
    const AnnouncementFrame frame = announcementFrame(daysLeft);
    const auto names = std::span(list.names).first(static_cast<std::size_t>(shown));
    ColourRun run(first, dayTextLength(frame, names));
    for (const std::string& fio : names) {
        appendAnnouncement(run.nextParagraph(), frame, fio);
    }
    room -= shown;
    const bool complete = shown == list.count;
    if (!complete) {
        run.nextParagraph() += QChar::LineSeparator + moreText(leftOut(lists, daysLeft, shown));
    }
    cursor.insertText(run.text(), coloured);
    return complete;
}

// Every paragraph centred, today's red and the others grey. The text goes in by colour, not by
// paragraph: a document takes one long insertion far faster than thousands of short ones. A paragraph
// costs the document far more than a line inside one, hence a paragraph per announcement, not per line.
void appendAll(QTextDocument& document, const DayLists& lists) {
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred); // paragraphs made by the insertions below take this format
    std::int64_t room = kMostAnnouncements;
    bool first = true;
    for (int daysLeft = 0; daysLeft <= kLookAheadDays; ++daysLeft) {
        if (lists[static_cast<std::size_t>(daysLeft)].count == 0) {
            continue;
        }
        if (!appendDay(cursor, lists, daysLeft, room, first)) {
            break;
        }
        first = false;
    }
    cursor.endEditBlock();
}

} // namespace

QString moreText(std::int64_t left) {
    return QStringLiteral("… и ещё ") + QString::number(left);
}

// The announcements go into the area's own document, with no undo history to keep: the plain text
// layout only counts the new paragraphs and lays out the lines it shows. A new document handed to the
// area instead would make it lay out every paragraph once, and keep a layout for each.
// The plain text layout does not read the paragraphs' alignment: the document's option centres every
// line, as the paragraphs say.
void showAnnouncements(QPlainTextEdit& area, const DayLists& lists) {
    QTextDocument& document = *area.document();
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document.setDefaultTextOption(option);
    document.setUndoRedoEnabled(false);
    appendAll(document, lists);
    document.setUndoRedoEnabled(true);
}

} // namespace tracker
