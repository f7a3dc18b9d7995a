#include "DataFolder.h"

#include "IoError.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace contacts {
namespace {

constexpr char kDataFolderName[] = "Vellumar";

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string withoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// The XDG rule: a relative value is as good as none.
std::string perUserDataHome(const DataFolderFacts& facts) {
    if (isAbsolute(facts.xdgDataHome)) {
        return withSlash(facts.xdgDataHome);
    }
    return withSlash(facts.home) + ".local/share/";
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string homeFolder() {
    const std::string home = environment("HOME");
    if (isAbsolute(home)) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        isAbsolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return {};
}

// /usr/bin may be reached through a link (/bin on merged systems); /proc/self/exe names the real folder.
std::string realInstallFolder() {
    const std::string named = VELLUMAR_INSTALL_BINDIR;
    char resolved[PATH_MAX];
    if (realpath(named.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return named;
}

[[noreturn]] void throwFolderError(int errorNumber, const std::string& folder) {
    throw IoError(errorNumber,
                  "Не удалось создать папку данных " + withoutSlash(folder) + ": " + std::strerror(errorNumber));
}

// Creates one folder owner-only; an existing folder (a link to one included) is left as it is.
void makePrivateFolder(const std::string& path, const std::string& wanted) {
    if (mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken the owner's bits away; a created folder is exactly 0700.
        if (chmod(path.c_str(), 0700) != 0) {
            throwFolderError(errno, wanted);
        }
        return;
    }
    const int error = errno;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            throwFolderError(ENOTDIR, wanted);
        }
        return;
    }
    // "File exists" would hide why the folder cannot be reached: the look-up's own reason is the one to show.
    throwFolderError(error == EEXIST ? errno : error, wanted);
}

} // namespace

std::string chooseDataFolder(const DataFolderFacts& facts) {
    const std::string programFolder = withSlash(facts.programFolder);
    if (facts.programFolderHoldsBook) {
        return programFolder;
    }
    const bool installFolder = !facts.installFolder.empty() && programFolder == withSlash(facts.installFolder);
    if (facts.programFolderWritable && !installFolder) {
        return programFolder;
    }
    if (!isAbsolute(facts.home) && !isAbsolute(facts.xdgDataHome)) {
        return programFolder;
    }
    return perUserDataHome(facts) + kDataFolderName + "/";
}

Folders findFolders() {
    DataFolderFacts facts;
    facts.programFolder = programFolder();
    facts.programFolderWritable = access(facts.programFolder.c_str(), W_OK) == 0;
    facts.programFolderHoldsBook = fileExists(basePath(facts.programFolder));
    facts.installFolder = realInstallFolder();
    facts.xdgDataHome = environment("XDG_DATA_HOME");
    facts.home = homeFolder();
    return Folders{chooseDataFolder(facts), facts.programFolder};
}

void createDataFolder(const std::string& folder) {
    const std::string path = withoutSlash(folder);
    if (!isAbsolute(path)) {
        throwFolderError(ENOENT, folder);
    }
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        if (end > 0 && path[end - 1] != '/') {
            makePrivateFolder(path.substr(0, end), folder);
        }
    }
    makePrivateFolder(path, folder);
}

} // namespace contacts
