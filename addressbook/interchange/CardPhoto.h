#pragma once

#include "PhotoImporter.h"
#include "Picture.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace interchange {

// A card's photo as the book will store it, or the reason (Russian) it cannot be.
struct CardPhotoResult {
    std::optional<picture::Picture> picture;
    QString problem;
};

// The picture file's bytes through the editor's import (`photos`: decoding, fitting, resampling,
// sharpening). A baseline JPEG that already has the photo's size, as our own export writes it, is taken
// as it is, bytes and all: a photo brought back keeps what it was instead of being sharpened again.
CardPhotoResult photoFromCard(const QByteArray& bytes, picture::PhotoImporter* photos);

// Whether the bytes are a JPEG whose first frame is baseline (SOF0).
bool isBaselineJpeg(const QByteArray& bytes);

} // namespace interchange
