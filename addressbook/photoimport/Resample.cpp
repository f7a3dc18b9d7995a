#include "Resample.h"

#include "PhotoDecoder.h"

#include <stdexcept>

namespace photoimport {
namespace {

// As Magick++ itself reports: a raised exception releases `exception`, otherwise it is released here.
void reportAndRelease(MagickCore::ExceptionInfo* exception, bool quiet) {
    Magick::throwException(exception, quiet);
    MagickCore::DestroyExceptionInfo(exception);
}

} // namespace

QImage resampleMitchell(const Magick::Image& picture, QSize size) {
    // Straight from the decoded picture: giving a shared Magick::Image its own filter would first copy all
    // of its pixels, a hundred megabytes for a camera photograph. The filter is named here rather than
    // left to the decoder, whose default when shrinking is Lanczos.
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* resized = MagickCore::ResizeImage(picture.constImage(), static_cast<size_t>(size.width()),
                                                         static_cast<size_t>(size.height()), MagickCore::MitchellFilter,
                                                         picture.constImage()->blur, exception);
    if (resized == nullptr) {
        reportAndRelease(exception, false);
        throw std::runtime_error("the picture could not be resized");
    }
    const Magick::Image owned(resized); // before any report, so that an error releases the result too
    reportAndRelease(exception, picture.quiet());
    return toRgbImage(owned);
}

} // namespace photoimport
