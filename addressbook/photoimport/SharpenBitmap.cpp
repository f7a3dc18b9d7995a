/*
 * Sharpens an image with a five-point kernel in 16.16 fixed point. `computeWeights` turns `Amount`
 * into a centre weight and a neighbour weight. `sharpenBitmap` converts a copy to RGB888, copies
 * the edge rows, and has `sharpenRow` copy each row's edge pixels and compute every inner channel
 * value. `Dst` is assigned only after every row is done.
 */
#include "SharpenBitmap.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace photoimport {
namespace {

constexpr int kChannels = 3;
constexpr double kFixedOne = 65536.0;
// Adding 32767 before the shift by 16 rounds exact halves down: 32768 (0.5) gives 65535, which
// shifts to 0.
constexpr std::int64_t kRoundingAddend = 32767;

struct Weights {
    std::int64_t centre;
    std::int64_t neighbour;
};

// Rounds to nearest whatever rounding mode the caller has set, then restores that mode. For
// `Amount` 3, the centre weight is 196608 and the neighbour weight 0.4 becomes 26214.
std::int64_t roundFixed(float weight) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(static_cast<double>(weight) * kFixedOne);
    std::fesetround(previous);
    return static_cast<std::int64_t>(rounded);
}

Weights computeWeights(float amount) {
    const float neighbour = (amount - 1.0F) / 5.0F;
    return {roundFixed(amount), roundFixed(neighbour)};
}

// Each product is rounded to an integer on its own before the difference; 64 bits only keep an odd
// amount from overflowing, the results equal those of 32-bit products wherever these do not overflow.
std::uint8_t sharpenValue(int centre, int sum, const Weights& weights) {
    // Worked example with every value 100 and weights for `Amount` 3: the centre term is 300, and
    // the sum term is 500·26214 + 32767 = 13139767, which shifts to 200. The result is 100, so a
    // flat area stays flat.
    const std::int64_t value =
        ((centre * weights.centre + kRoundingAddend) >> 16) - ((sum * weights.neighbour + kRoundingAddend) >> 16);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

void sharpenRow(const QImage& source, QImage& target, int y, const Weights& weights) {
    const uchar* above = source.constScanLine(y - 1);
    const uchar* row = source.constScanLine(y);
    const uchar* below = source.constScanLine(y + 1);
    uchar* out = target.scanLine(y);
    // `last` is the byte offset of the final pixel. Stepping `i` by ±`kChannels` reaches the same
    // channel of the left or right neighbour.
    const int last = (source.width() - 1) * kChannels;
    std::copy_n(row, kChannels, out);
    std::copy_n(row + last, kChannels, out + last);
    for (int i = kChannels; i < last; ++i) {
        const int sum = above[i] + row[i - kChannels] + row[i] + row[i + kChannels] + below[i];
        out[i] = sharpenValue(row[i], sum, weights);
    }
}

} // namespace

void sharpenBitmap(const QImage& Src, QImage& Dst, float Amount) {
    if (Src.width() < 3 || Src.height() < 3) {
        throw std::runtime_error("Bitmap must be at least 3x3");
    }
    const Weights weights = computeWeights(Amount);
    // Each result is read from this converted copy, so `Src` and `Dst` may be the same object.
    const QImage source = Src.convertToFormat(QImage::Format_RGB888);
    QImage target(source.size(), QImage::Format_RGB888);
    const int width = source.width() * kChannels;
    const int lastRow = source.height() - 1;
    std::copy_n(source.constScanLine(0), width, target.scanLine(0));
    std::copy_n(source.constScanLine(lastRow), width, target.scanLine(lastRow));
    for (int y = 1; y < lastRow; ++y) {
        sharpenRow(source, target, y, weights);
    }
    Dst = target;
}

} // namespace photoimport
