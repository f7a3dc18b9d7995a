#pragma once

#include <Magick++.h>

#include <QImage>
#include <QSize>

namespace photoimport {

// Resizes the whole decoded picture to exactly the given size with the Mitchell-Netravali filter
// (B = C = 1/3, support 2, widened by the reduction factor when shrinking); a 24-bit RGB result.
// Both sides of the size must be at least 1.
QImage resampleMitchell(Magick::Image picture, QSize size);

} // namespace photoimport
