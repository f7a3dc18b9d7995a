#include "DecoderSetup.h"

#include "PictureMemory.h"

#include <Magick++.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace photoimport {
namespace {

// Later rules win, so everything is closed first and the eleven readers are opened after.
// MNG is read by the PNG module and JPEG 2000 by the JP2 module under their own coder names.
constexpr const char* kSecurityPolicy = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="coder" rights="none" pattern="*"/>
  <policy domain="filter" rights="none" pattern="*"/>
  <policy domain="path" rights="none" pattern="@*"/>
  <policy domain="coder" rights="read" pattern="{BMP,JPEG,GIF,TGA,TIFF,PCX,PNG,PSD,DDS,MNG,JP2,J2K}"/>
  <policy domain="coder" rights="read|write" pattern="{BMP3,JPEG}"/>
</policymap>)";

// Large enough for any camera photograph; a larger picture is refused with an error.
constexpr MagickCore::MagickSizeType kMaxSide = 16384;
constexpr MagickCore::MagickSizeType kMaxArea = 256ULL * 1000 * 1000;
constexpr MagickCore::MagickSizeType kMaxMemory = 1ULL << 30;
constexpr MagickCore::MagickSizeType kMaxMap = 1ULL << 30;
constexpr MagickCore::MagickSizeType kMaxDisk = 2ULL << 30;

void setPolicy() {
    std::unique_ptr<MagickCore::ExceptionInfo, decltype(&MagickCore::DestroyExceptionInfo)> exception(
        MagickCore::AcquireExceptionInfo(), &MagickCore::DestroyExceptionInfo);
    if (MagickCore::SetMagickSecurityPolicy(kSecurityPolicy, exception.get()) == MagickCore::MagickFalse) {
        const char* reason = exception->reason != nullptr ? exception->reason : "unknown reason";
        throw std::runtime_error(std::string("Cannot set the picture decoder security policy: ") + reason);
    }
}

void setLimits() {
    MagickCore::SetMagickResourceLimit(MagickCore::WidthResource, kMaxSide);
    MagickCore::SetMagickResourceLimit(MagickCore::HeightResource, kMaxSide);
    MagickCore::SetMagickResourceLimit(MagickCore::AreaResource, kMaxArea);
    MagickCore::SetMagickResourceLimit(MagickCore::MemoryResource, kMaxMemory);
    MagickCore::SetMagickResourceLimit(MagickCore::MapResource, kMaxMap);
    MagickCore::SetMagickResourceLimit(MagickCore::DiskResource, kMaxDisk);
}

} // namespace

void initializePhotoDecoder() {
    static std::once_flag once;
    std::call_once(once, [] {
        installPictureMemory();
        Magick::InitializeMagick(nullptr);
        setPolicy();
        setLimits();
    });
}

} // namespace photoimport
