#include "Resample.h"

#include "PhotoDecoder.h"

namespace photoimport {

QImage resampleMitchell(Magick::Image picture, QSize size) {
    // Set explicitly: the decoder's default when shrinking is Lanczos.
    picture.filterType(Magick::MitchellFilter);
    Magick::Geometry geometry(static_cast<size_t>(size.width()), static_cast<size_t>(size.height()));
    geometry.aspect(true);
    picture.resize(geometry);
    return toRgbImage(picture);
}

} // namespace photoimport
