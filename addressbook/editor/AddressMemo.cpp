#include "AddressMemo.h"

#include "FieldGuards.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace editor {
namespace {

constexpr QChar kBreak = u'\n';

// Length in the stored form: a break in plain text ('\n') or in a selection (U+2029) takes two bytes.
int storedLengthOf(const QString& text) {
    return text.size() + text.count(kBreak) + text.count(QChar::ParagraphSeparator);
}

QString withPlainBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', kBreak);
    return text;
}

// The longest start of `text` whose stored length fits in `room`; a break never gets split.
QString cutToRoom(const QString& text, int room) {
    int used = 0;
    int count = 0;
    for (const QChar ch : text) {
        const int cost = ch == kBreak ? 2 : 1;
        if (used + cost > room) {
            break;
        }
        used += cost;
        ++count;
    }
    return text.left(count);
}

// Any key text but the control characters of editing keys (Backspace, Delete, Enter, Esc). Not only
// printable characters: an emoji arrives as a surrogate pair, whose halves are no printable characters,
// and a format character such as a zero-width space prints nothing; neither is in the code page.
bool isTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).category() != QChar::Other_Control &&
           !(event->modifiers() & Qt::ControlModifier);
}

} // namespace

AddressMemo::AddressMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QStringList AddressMemo::lines() const {
    QStringList lines;
    if (document()->isEmpty()) {
        return lines;
    }
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

void AddressMemo::setLines(const QStringList& lines) {
    setPlainText(lines.join(kBreak));
}

int AddressMemo::storedLength() const {
    return storedLengthOf(toPlainText());
}

int AddressMemo::room() const {
    return kLimit - storedLength() + storedLengthOf(textCursor().selectedText());
}

bool AddressMemo::accepts(const QString& text) const {
    return fitsCp1251(text) && storedLengthOf(text) <= room();
}

void AddressMemo::insertLineBreak() {
    // Every break is a new paragraph, also with Shift, so the lines read back are the lines shown.
    textCursor().insertBlock();
    ensureCursorVisible();
}

void AddressMemo::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (accepts(QString(kBreak))) {
            insertLineBreak();
        }
        event->accept();
        return;
    }
    if (isTypedText(event) && !accepts(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AddressMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && !event->commitString().isEmpty() && !accepts(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void AddressMemo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText()) {
        return;
    }
    const QString text = withPlainBreaks(source->text());
    if (!fitsCp1251(text)) {
        return;
    }
    // Like a length-limited edit box, a paste that is too long keeps the part that fits.
    textCursor().insertText(cutToRoom(text, room()));
    ensureCursorVisible();
}

} // namespace editor
