// Any file offered to the photo import under each picture name: it becomes a small 24-bit picture or
// ends in an error for the user. The first byte picks the file name's extension, so one input is tried
// as every format the name test lets through, and as names outside the eleven formats.

#include "FuzzSupport.h"

#include "DecoderSetup.h"
#include "PhotoPipeline.h"

#include <QString>

#include <cstdlib>
#include <exception>

namespace {

const char* const kExtensions[] = {"bmp", "jpg", "jpeg", "gif", "tga", "tif", "tiff", "pcx", "png",
                                   "psd", "dds", "mng",  "jp2", "j2k", "svg", "ps",   "txt", "msl"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    photoimport::initializePhotoDecoder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t pick = data[0] % (sizeof kExtensions / sizeof kExtensions[0]);
    const std::string path = fuzzing::workFolder() + "picture." + kExtensions[pick];
    fuzzing::writeFile(path, data + 1, size - 1);
    try {
        const QImage photo = photoimport::importPhotoFile(QString::fromStdString(path));
        if (photo.isNull() || photo.width() > 120 || photo.height() > 120) {
            std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
