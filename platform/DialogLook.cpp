/*
 * Holds the window setup shared by every window: makeFixedDialog sets the flags, the fixed client
 * size and the shared font, and the centring functions place the window.
 */
#include "DialogLook.h"

#include "WindowFont.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void makeFixedDialog(QWidget& window, int clientWidth, int clientHeight) {
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    window.setFixedSize(clientWidth, clientHeight);
    window.setFont(windowFont());
}

void centreOverOwner(QWidget& window) {
    // The owner is the parent's top-level window, not the parent widget itself.
    const QWidget* owner = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible()) {
        // The client areas are centred: a window's frame is known only once the window manager framed it.
        QRect client = window.geometry();
        client.moveCenter(owner->geometry().center());
        window.setGeometry(client);
    } else if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Worked example: a 400×300 window on a free area of 1920×1040 at 0,0 moves to (959-199,
        // 519-149) = (760, 370).
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
}

} // namespace platform
