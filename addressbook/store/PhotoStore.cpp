/*
 * Keeps one photo file per slot at the path that photoPath gives. An empty photo removes that
 * slot's file.
 */
#include "PhotoStore.h"

#include "PhotoFile.h"
#include "ProgramFolder.h"

namespace store {

void storePhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo) {
    if (photo) {
        picture::writePhotoFile(*photo, contacts::photoPath(folder, slot));
    } else {
        removePhoto(folder, slot);
    }
}

void storeEditedPhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo,
                      bool changed) {
    // An unchanged photo leaves the file on disk untouched.
    if (changed) {
        storePhoto(folder, slot, photo);
    }
}

std::optional<picture::Picture> loadPhoto(const std::string& folder, std::int32_t slot) {
    const std::string path = contacts::photoPath(folder, slot);
    // A missing file gives no photo; errors while reading an existing file come from
    // readPhotoFile.
    if (!contacts::fileExists(path)) {
        return std::nullopt;
    }
    return picture::readPhotoFile(path);
}

void removePhoto(const std::string& folder, std::int32_t slot) {
    picture::removePhotoFile(contacts::photoPath(folder, slot));
}

} // namespace store
