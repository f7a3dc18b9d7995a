// A photo file of any content, as the store reads it when a contact is opened: a picture or one of the
// two documented errors, never anything else.

#include "FuzzSupport.h"

#include "IoError.h"
#include "PhotoFile.h"
#include "PhotoImporter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::workFolder() + "0.jpg";
    fuzzing::writeFile(path, data, size);
    try {
        const picture::Picture photo = picture::readPhotoFile(path);
        if (photo.image.isNull() || photo.image.format() != QImage::Format_RGB888) {
            std::abort();
        }
    } catch (const picture::PhotoFormatError&) {
    } catch (const contacts::IoError&) {
    }
    return 0;
}
