#include "TrayIcon.h"

#include "ProgramIdentity.h"

#include <QPainter>
#include <QPixmap>

namespace tracker {
namespace {

void drawCake(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128)); // plate
    painter.drawRect(3, 27, 26, 3);
    painter.setBrush(QColor(128, 0, 0)); // sponge
    painter.drawRect(6, 16, 20, 11);
    painter.setBrush(QColor(255, 255, 255)); // icing
    painter.drawRect(6, 15, 20, 4);
    painter.setBrush(QColor(255, 0, 255)); // cream dots
    for (int x = 8; x < 26; x += 5) {
        painter.drawRect(x, 21, 2, 2);
    }
}

void drawCandle(QPainter& painter) {
    painter.setBrush(QColor(0, 0, 255));
    painter.drawRect(15, 7, 3, 8);
    painter.setBrush(QColor(255, 255, 0)); // flame
    painter.drawEllipse(14, 1, 5, 6);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawRect(16, 4, 1, 2);
}

} // namespace

// The installed theme icon matches the menu entry; run from the build folder, the drawn cake stands in.
QIcon trayIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawCake(painter);
    drawCandle(painter);
    painter.end();
    return QIcon::fromTheme(QStringLiteral(NATALOG_DESKTOP_ID), QIcon(pixmap));
}

} // namespace tracker
