#pragma once

#include <cstddef>
#include <string>

namespace contacts {

// Creates what a first start needs in the program folder, in this order: an empty "Base.dat",
// the folder "Photos", an empty "Setting.dat". Existing files and folders are never touched.
// A file that cannot be created raises IoError and stops the creation there; a failure to make
// the folder is silent. Temporary files left in "Photos" by photo writes that were cut off are removed.
void createMissingFiles(const std::string& folder);

// The name a photo is written under before it is renamed into place, beside it in "Photos": hidden,
// marked as this program's and made unique by `unique`, six letters or digits. For "17.jpg" it reads
// ".17.jpg.vellumar-Ab3xYz". Start-up removes files of exactly this form and no others.
inline constexpr std::size_t kPhotoTemporaryUniqueLength = 6;
std::string photoTemporaryName(const std::string& photoName, const std::string& unique);

} // namespace contacts
