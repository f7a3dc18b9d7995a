#pragma once

#include <QSize>

namespace photoimport {

inline constexpr int kPhotoWidth = 120;  // of a landscape or square picture
inline constexpr int kPhotoHeight = 100; // of a portrait picture

// The size a picture of the given size is resampled to: 100 high when portrait, otherwise 120 wide,
// the other side by the aspect ratio, rounded to the nearest integer with an exact half going to the
// even neighbour. Small pictures are enlarged; a very elongated one can get a side below 3 (or 0).
QSize fitPhotoSize(QSize original);

} // namespace photoimport
