#include "FieldLook.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace editor {

QColor readOnlyColour() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QColor editableColour() {
    return QApplication::palette().color(QPalette::Base);
}

void paintField(QWidget* field, bool readOnly) {
    const QColor frame = QApplication::palette().color(QPalette::Button);
    const QColor fill = readOnly ? readOnlyColour() : editableColour();
    // Scoped to the field's own class so the calendar popup and the spin box's inner line keep
    // their normal look.
    field->setStyleSheet(QStringLiteral("%1#%2 { border: 1px solid %3; background: %4; }")
                             .arg(QString::fromLatin1(field->metaObject()->className()), field->objectName(),
                                  frame.name(), fill.name()));
}

void paintPhotoPanel(QWidget* panel, bool viewing) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, viewing ? readOnlyColour() : QColor(Qt::white));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

} // namespace editor
