/*
 * Draws the toolbar and window icons at run time with QPainter on a 16-unit square canvas, scaled
 * to whatever pixel size is asked for. pictureFor chooses a drawing by the enum and paints it at
 * 16 and 32 pixels into one QIcon, so the style can take the sharper pixmap on dense screens.
 * windowPicture paints the book at three sizes and hands them to QIcon::fromTheme as the fallback.
 * Each drawing function expects the painter that draw sets up, already scaled and antialiased.
 */
#include "ButtonPictures.h"

#include "ProgramIdentity.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace mainwindow {
namespace {

constexpr int kSize = 16;

// Every drawing is written in 16-unit coordinates; the scale maps them to the pixmap, so at size
// 32 the factor is 2 and a point at x 6 lands on pixel 12.
QPixmap draw(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    // The pixmap's contents start undefined, so it is cleared first and the space around each
    // shape stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

void drawAdd(QPainter& p) {
    p.setPen(QPen(QColor(30, 120, 40), 1));
    p.setBrush(QColor(70, 180, 80));
    p.drawRoundedRect(QRectF(6, 1.5, 4, 13), 1, 1);
    p.drawRoundedRect(QRectF(1.5, 6, 13, 4), 1, 1);
    p.setPen(Qt::NoPen);
    // With the pen off, this filled square paints over the outlines where the two bars cross, so
    // the plus reads as one shape.
    p.drawRect(QRectF(6.5, 6.5, 3, 3));
}

void drawChange(QPainter& p) {
    p.setPen(QPen(QColor(120, 80, 20), 1));
    p.setBrush(QColor(240, 190, 60));
    QPainterPath pencil;
    pencil.moveTo(3, 13);
    pencil.lineTo(4, 9.5);
    pencil.lineTo(11.5, 2);
    pencil.lineTo(14, 4.5);
    pencil.lineTo(6.5, 12);
    pencil.closeSubpath();
    p.drawPath(pencil);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(3.6, 12.4), 0.9, 0.9);
}

void drawView(QPainter& p) {
    p.setPen(QPen(QColor(40, 70, 130), 1.2));
    p.setBrush(Qt::white);
    QPainterPath eye;
    eye.moveTo(1, 8);
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    p.drawPath(eye);
    p.setBrush(QColor(60, 110, 200));
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
}

void drawDelete(QPainter& p) {
    p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void drawPrint(QPainter& p) {
    p.setPen(QPen(QColor(30, 100, 50), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(40, 140, 70), 1));
    // Lines fall at y 4.5, 7.5, 10.5 and 13.5; the half units put 1-unit pens on pixel centres at
    // 16 pixels, so they stay sharp.
    for (double y = 4.5; y < 14; y += 3) {
        p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
    }
    p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 14.5));
}

void drawSettings(QPainter& p) {
    p.setPen(QPen(QColor(80, 80, 90), 2.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // save and restore make each rotation start from the unrotated frame; four lines at 0, 45,
        // 90 and 135 degrees through the centre give eight spokes.
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, -6.5), QPointF(0, 6.5));
        p.restore();
    }
    p.setPen(QPen(QColor(80, 80, 90), 1));
    p.setBrush(QColor(170, 170, 180));
    p.drawEllipse(QPointF(8, 8), 4.2, 4.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

void drawAbout(QPainter& p) {
    p.setPen(QPen(QColor(30, 80, 160), 1));
    p.setBrush(QColor(70, 130, 220));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.6), 1.3, 1.3);
    p.drawRoundedRect(QRectF(6.9, 6.8, 2.2, 6), 0.8, 0.8);
}

void drawBook(QPainter& p) {
    p.setPen(QPen(QColor(90, 50, 20), 1));
    p.setBrush(QColor(160, 90, 40));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.2, 1.2);
    p.setBrush(QColor(255, 251, 240));
    p.drawRect(QRectF(5, 3, 7, 10));
    p.setPen(QPen(QColor(166, 120, 90), 0.8));
    for (double y = 5.5; y < 12; y += 2) {
        p.drawLine(QPointF(6, y), QPointF(11, y));
    }
    p.setPen(QPen(QColor(230, 200, 120), 1.2));
    for (double y = 3.5; y < 14; y += 3) {
        p.drawLine(QPointF(1.8, y), QPointF(3.6, y));
    }
}

std::function<void(QPainter&)> Drawing(ButtonPicture picture) {
    switch (picture) {
    case ButtonPicture::Add:
        return drawAdd;
    case ButtonPicture::Change:
        return drawChange;
    case ButtonPicture::View:
        return drawView;
    case ButtonPicture::Delete:
        return drawDelete;
    case ButtonPicture::Print:
        return drawPrint;
    case ButtonPicture::Settings:
        return drawSettings;
    case ButtonPicture::About:
        return drawAbout;
    }
    // Reached only for a value outside the enum, which still gets a picture.
    return drawAbout;
}

} // namespace

QIcon pictureFor(ButtonPicture picture) {
    // The same drawing at 16 and 32 pixels.
    QIcon icon(draw(kSize, Drawing(picture)));
    icon.addPixmap(draw(kSize * 2, Drawing(picture)));
    return icon;
}

// The installed theme icon matches the menu entry; run from the build folder, the drawn book stands in.
QIcon windowPicture() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(draw(size, drawBook));
    }
    return QIcon::fromTheme(QStringLiteral(VELLUMAR_DESKTOP_ID), icon);
}

} // namespace mainwindow
