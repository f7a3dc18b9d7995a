/*
 * Scales a picture size to the photo box by its longer side, rounding both sides half to even; for
 * example, a 4000×3000 picture gives 120×90.
 */
#include "FitRule.h"

#include <cfenv>
#include <cmath>

namespace photoimport {
namespace {

// Forces nearest-even rounding for this call only and restores the caller's rounding mode.
int roundHalfEven(double value) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

} // namespace

QSize fitPhotoSize(QSize original) {
    const double width = original.width();
    const double height = original.height();
    const double scale = height > width ? kPhotoHeight / height : kPhotoWidth / width;
    return {roundHalfEven(width * scale), roundHalfEven(height * scale)};
}

} // namespace photoimport
