#include "PhotoBox.h"

#include <QPainter>

namespace editor {

PhotoBox::PhotoBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

void PhotoBox::setPhoto(std::optional<picture::Picture> picture) {
    picture_ = std::move(picture);
    update();
}

void PhotoBox::takeImportedPixels(const QImage& image) {
    if (picture_) {
        picture_->image = image;
    } else {
        picture_ = picture::Picture{picture::PictureKind::Bitmap, image};
    }
    update();
}

void PhotoBox::paintEvent(QPaintEvent*) {
    if (!picture_ || picture_->image.isNull()) {
        return;
    }
    const QImage& image = picture_->image;
    // Integer halves truncated toward zero, so a picture larger than the box loses the same
    // number of pixels on both sides (one more on the far side for odd differences).
    const QPoint topLeft((width() - image.width()) / 2, (height() - image.height()) / 2);
    QPainter painter(this);
    painter.drawImage(topLeft, image);
}

} // namespace editor
