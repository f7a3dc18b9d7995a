/*
 * Turns a finished sync's summary into the text the user reads, and decides whether the sync left
 * nothing undone. The text is built line by line: the book's counts, the server's counts, the
 * conflicts and skipped cards under headings that carry their counts, then one closing line for a
 * cancel or a failure, all joined with newlines.
 */
#include "SyncRun.h"

#include <QStringList>

namespace davsync {
namespace {

// An empty list adds nothing, not even its heading. Otherwise the heading's %1 gets the count, so
// two notes give (2), and each note follows as an indented "contact: text" line.
void appendNotes(QStringList& lines, const QString& heading, const QList<SyncNote>& notes) {
    if (notes.isEmpty()) {
        return;
    }
    lines.append(heading.arg(notes.size()));
    for (const SyncNote& note : notes) {
        lines.append(QStringLiteral("  %1: %2").arg(note.contact, note.text));
    }
}

} // namespace

bool SyncSummary::everythingDone() const {
    // A conflict is settled by keeping both versions; a card left on the server is not.
    return !cancelled && failure.isEmpty() && skipped.isEmpty();
}

QString SyncSummary::text() const {
    QStringList lines;
    lines.append(QStringLiteral("В книжке: добавлено %1, изменено %2, удалено %3.")
                     .arg(addedHere)
                     .arg(changedHere)
                     .arg(deletedHere));
    lines.append(QStringLiteral("На сервере: добавлено %1, изменено %2, удалено %3.")
                     .arg(addedThere)
                     .arg(changedThere)
                     .arg(deletedThere));
    appendNotes(lines, QStringLiteral("Изменены с обеих сторон, сохранены обе версии (%1):"), conflicts);
    appendNotes(lines, QStringLiteral("Не сохранены в книжке целиком, на сервере оставлены как есть (%1):"), skipped);
    if (cancelled) {
        lines.append(QStringLiteral("Синхронизация прервана: сделанное до этого места сохранено."));
    }
    if (!failure.isEmpty()) {
        lines.append(QStringLiteral("Синхронизация остановлена: ") + failure);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace davsync
