/*
 * Gives a dialog a fixed size, the window font and a title bar with only the menu and close
 * button, and centres it over its owner or its screen.
 */
#include "DialogLook.h"

#include "WindowFont.h"

#include <QDialog>
#include <QScreen>

namespace settings {

void MakeFixedDialog(QDialog& dialog, int clientWidth, int clientHeight) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(clientWidth, clientHeight);
    dialog.setFont(platform::WindowFont());
}

void CenterOverOwner(QDialog& dialog) {
    // Uses the parent's top-level window, so a dialog parented to an inner widget centres over the
    // whole window.
    const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (dialog.screen() != nullptr) {
        area = dialog.screen()->availableGeometry();
    } else {
        return;
    }
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

} // namespace settings
