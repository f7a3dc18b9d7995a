#pragma once

#include <QByteArray>
#include <QImage>

namespace picture {

// What a photo file is written as: a plain bitmap becomes a 24-bit Windows bitmap, a JPEG picture
// a baseline JPEG of quality 90, whatever the ".jpg" name of the file says.
enum class PictureKind { Bitmap, Jpeg };

struct Picture {
    PictureKind kind = PictureKind::Bitmap;
    QImage image;
    // The photo file's bytes when the picture came as a file already in the stored form (a baseline
    // JPEG of the photo's size): written as they are, so a photo taken out of the book and brought back
    // keeps every byte instead of losing a little to each new encoding.
    QByteArray fileBytes{};
};

} // namespace picture
