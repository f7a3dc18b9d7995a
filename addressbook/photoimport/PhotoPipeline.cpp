#include "PhotoPipeline.h"

#include "FitRule.h"
#include "PhotoDecoder.h"
#include "Resample.h"
#include "SharpenBitmap.h"

namespace photoimport {

QImage importPhotoFile(const QString& path) {
    const Magick::Image decoded = decodeFirstPicture(path);
    const QSize fitted = fitPhotoSize(QSize(static_cast<int>(decoded.columns()), static_cast<int>(decoded.rows())));
    // A side that rounds to 0 cannot be resampled; the sharpening refuses it with its usual error, as it
    // refuses the sides of 1 and 2.
    const QImage resampled = fitted.isEmpty() ? QImage() : resampleMitchell(decoded, fitted);
    QImage sharpened;
    sharpenBitmap(resampled, sharpened, kSharpenAmount);
    return sharpened;
}

} // namespace photoimport
