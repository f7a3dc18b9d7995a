#pragma once

#include "Picture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace store {

// The photo of the contact in `slot`: the picture written whole when there is one. Without a picture
// any file of that slot is removed, so a slot never shows a photo left behind by an earlier contact.
// Raises contacts::IoError when the picture cannot be written.
void storePhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo);

// The photo of an edited contact: written or removed as storePhoto does only when the user changed it
// in the editor. An untouched photo keeps its file, bytes and time alike: writing the decoded picture
// back would encode a JPEG anew and lose a little quality at every save.
void storeEditedPhoto(const std::string& folder, std::int32_t slot, const std::optional<picture::Picture>& photo,
                      bool changed);

// The slot's photo when its file exists, read by content; nothing when there is no file.
// Raises contacts::IoError or picture::PhotoFormatError when the file cannot be read as a picture.
std::optional<picture::Picture> loadPhoto(const std::string& folder, std::int32_t slot);

// Removes the slot's photo file; a missing file or a failure to remove it is not reported.
void removePhoto(const std::string& folder, std::int32_t slot);

} // namespace store
