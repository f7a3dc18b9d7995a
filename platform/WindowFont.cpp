#include "WindowFont.h"

#include <QApplication>

namespace platform {

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points: 8 points depend on the screen's dots per inch, the layouts' pixel sizes do not.
    font.setPixelSize(11);
    return font;
}

void useWindowFont() {
    QApplication::setFont(windowFont());
}

} // namespace platform
