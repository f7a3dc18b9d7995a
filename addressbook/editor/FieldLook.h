#pragma once

#include <QColor>

class QWidget;

namespace editor {

// The flat one-pixel frame in the button-face colour and the field colour: the window colour for
// an editable field, the tooltip background for a read-only one (also while it has the focus).
void paintField(QWidget* field, bool readOnly);

// The photo panel: white while editing, the tooltip background while viewing.
void paintPhotoPanel(QWidget* panel, bool viewing);

QColor readOnlyColour();
QColor editableColour();

} // namespace editor
