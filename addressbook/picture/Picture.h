#pragma once

#include <QImage>

namespace picture {

// What a photo file is written as: a plain bitmap becomes a 24-bit Windows bitmap, a JPEG picture
// a baseline JPEG of quality 90, whatever the ".jpg" name of the file says.
enum class PictureKind { Bitmap, Jpeg };

struct Picture {
    PictureKind kind = PictureKind::Bitmap;
    QImage image;
};

} // namespace picture
