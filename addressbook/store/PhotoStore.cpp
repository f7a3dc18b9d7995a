#include "PhotoStore.h"

#include "PhotoFile.h"
#include "ProgramFolder.h"

namespace store {

void StorePhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo) {
    if (photo) {
        picture::WritePhotoFile(*photo, contacts::PhotoPath(folder, slot));
    } else {
        RemovePhoto(folder, slot);
    }
}

void StoreEditedPhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo,
                      bool changed) {
    if (changed) {
        StorePhoto(folder, slot, photo);
    }
}

std::optional<picture::Picture> LoadPhoto(const std::string& folder, std::int32_t slot) {
    const std::string path = contacts::PhotoPath(folder, slot);
    if (!contacts::FileExists(path)) {
        return std::nullopt;
    }
    return picture::ReadPhotoFile(path);
}

void RemovePhoto(const std::string& folder, std::int32_t slot) {
    picture::RemovePhotoFile(contacts::PhotoPath(folder, slot));
}

} // namespace store
