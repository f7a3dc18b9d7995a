#pragma once

#include <string>

namespace contacts {

// Creates what a first start needs in the program folder, in this order: an empty "Base.dat",
// the folder "Photos", an empty "Setting.dat". Existing files and folders are never touched.
// A file that cannot be created raises IoError and stops the creation there; a failure to make
// the folder is silent. Temporary files left in "Photos" by photo writes that were cut off are removed.
void CreateMissingFiles(const std::string& folder);

} // namespace contacts
