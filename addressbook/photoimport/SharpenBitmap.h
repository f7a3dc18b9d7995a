#pragma once

#include <QImage>

namespace photoimport {

inline constexpr float kSharpenAmount = 3.0F;

// Sharpens Src into Dst: every inner channel value c becomes Amount * c - (Amount - 1) / 5 * S, S being c plus
// its four direct neighbours, in 16.16 fixed point and clamped to 0..255; the outermost rows and columns are
// copied. Dst becomes a 24-bit RGB picture of Src's size. Every result is computed from Src alone (Src and
// Dst may even be the same object). Raises std::runtime_error("Bitmap must be at least 3x3") when a side of
// Src is below 3, leaving Dst unchanged.
void sharpenBitmap(const QImage& Src, QImage& Dst, float Amount);

} // namespace photoimport
