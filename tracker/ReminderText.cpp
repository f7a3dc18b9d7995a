#include "ReminderText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tracker {
namespace {

// Text in one colour. Every announcement is a paragraph of its own, its lines held apart by line
// separators, so all but the document's first begin with a paragraph break.
class ColourRun {
public:
    explicit ColourRun(bool startsDocument) : startsDocument_(startsDocument) {}

    void add(const QString& announcement) {
        if (!startsDocument_) {
            text_ += QChar::ParagraphSeparator;
        }
        startsDocument_ = false;
        text_ += announcement;
    }

    const QString& text() const { return text_; }

private:
    QString text_;
    bool startsDocument_;
};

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
    ColourRun run(first);
    const auto shown = std::min<std::int64_t>(room, static_cast<std::int64_t>(list.names.size()));
    std::for_each_n(list.names.begin(), shown,
                    [&run, daysLeft](const std::string& fio) { run.add(announcementText(daysLeft, fio)); });
    room -= shown;
    const bool complete = shown == list.count;
    if (!complete) {
        run.add(QChar::LineSeparator + moreText(leftOut(lists, daysLeft, shown)));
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
