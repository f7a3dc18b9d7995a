#include "PhotoStore.h"

#include "PhotoFile.h"
#include "ProgramFolder.h"

namespace store {

void storePhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo) {
    if (photo) {
        picture::WritePhotoFile(*photo, contacts::PhotoPath(folder, slot));
    } else {
        removePhoto(folder, slot);
    }
}

void storeEditedPhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo,
                      bool changed) {
    if (changed) {
        storePhoto(folder, slot, photo);
    }
}

std::optional<picture::Picture> loadPhoto(const std::string& folder, std::int32_t slot) {
    const std::string path = contacts::PhotoPath(folder, slot);
    if (!contacts::FileExists(path)) {
        return std::nullopt;
    }
    return picture::ReadPhotoFile(path);
}

void removePhoto(const std::string& folder, std::int32_t slot) {
    picture::RemovePhotoFile(contacts::PhotoPath(folder, slot));
}

} // namespace store
