#pragma once

#include <string>

namespace contacts {

// The two folders each program works with, both ending with "/".
struct Folders {
    std::string data;    // "Base.dat", "Photos", "Setting.dat" and the journal
    std::string program; // the program files themselves: "Vellumar" and "Natalog"
};

// What the data folder rule looks at, gathered by findFolders() and handed in by the tests.
struct DataFolderFacts {
    std::string programFolder;
    bool programFolderWritable = false;
    bool programFolderHoldsBook = false;
    std::string installFolder; // where the package puts the programs, e.g. "/usr/bin"
    std::string xdgDataHome;   // the variable as it is set, empty when unset
    std::string home;
};

// The data folder, ending with "/": the program folder when it already holds "Base.dat", or when the user
// can write it and it is not the install folder; otherwise "Vellumar" in the per-user data folder
// ($XDG_DATA_HOME, or ~/.local/share when that is unset, empty or relative). Root can write every folder:
// without the install folder's exception `sudo Vellumar` would leave a book in /usr/bin that no package
// removal takes away. Without any home the program folder stays, and its own errors say what fails.
std::string chooseDataFolder(const DataFolderFacts& facts);

// The running program's folders: the program folder is the folder of /proc/self/exe.
Folders findFolders();

// Makes the data folder and its missing parents, each created one owner-only (0700) whatever the umask;
// a folder that exists keeps the permissions its owner gave it. Raises IoError whose text names the folder.
void createDataFolder(const std::string& folder);

} // namespace contacts
