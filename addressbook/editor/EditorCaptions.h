#pragma once

#include <QString>

namespace editor {

// The editor has no mode of its own: the opener sets one of these captions and every handler
// compares the window title with them, exactly.
inline QString addCaption() {
    return QStringLiteral("Добавление новой записи");
}
inline QString editCaption() {
    return QStringLiteral("Редактирование текущей записи");
}
inline QString viewCaption() {
    return QStringLiteral("Просмотр текущей записи");
}

} // namespace editor
