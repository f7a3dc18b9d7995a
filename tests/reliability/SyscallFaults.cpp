/*
 * Counts the file-system calls that the code under test makes inside one armed folder, and fails a
 * chosen one. Each override (open, write, fsync, rename and the rest) first asks failPath or
 * failFd whether the path or descriptor is watched. For a watched call, shouldFail logs the call
 * and its relative file, and fails it with the planned errno when its index matches the plan.
 * Descriptors opened under the folder are remembered from open and mkostemp until close, which
 * ties later read, write and sync calls back to a file. arm resets all state, so what is read
 * after disarm describes one run.
 */
#include "SyscallFaults.h"

#include <cerrno>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace faults {
namespace {

// One test thread arms at a time; the state is plain because the armed window is single-threaded.
struct State {
    bool armed = false;
    Plan plan;
    // The index the next counted call gets; the call whose index equals plan.failAt is the one
    // that fails.
    int counted = 0;
    bool fired = false;
    // Set after a partial write, so the next write on a watched descriptor fails with ENOSPC
    // without taking an index.
    bool failNextWrite = false;
    std::vector<Call> calls;
    std::vector<std::string> files; // of each call, relative to the folder
    std::string folder;
    std::map<int, std::string> descriptors; // opened under the folder since Arm, with their files
};

State& current() {
    // Built on first use, so an override called before any test has armed still finds the default,
    // unarmed state.
    static State state;
    return state;
}

template <typename Function> Function realFunction(const char* name) {
    // RTLD_NEXT finds the next definition after this file's own, which is the C library's, so an
    // override can pass its call on without calling itself.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool watched(const char* path) {
    const State& state = current();
    // Matches on a prefix of the path string, so the folder must be given in the same form the
    // code under test passes to open.
    return state.armed && path != nullptr && std::strncmp(path, state.folder.c_str(), state.folder.size()) == 0;
}

bool watched(int fd) {
    const State& state = current();
    return state.armed && state.descriptors.contains(fd);
}

std::string relative(const char* path) {
    // Drops the folder prefix and one leading slash; with folder "/tmp/x", "/tmp/x/Photos/0.jpg"
    // becomes "Photos/0.jpg".
    std::string name(path + current().folder.size());
    return name.starts_with('/') ? name.substr(1) : name;
}

void opened(int fd, const char* path) {
    if (fd >= 0) {
        current().descriptors[fd] = relative(path);
    }
}

// Counts the call; true when it is the one to fail (errno is then set).
bool shouldFail(Call call, const std::string& file) {
    State& state = current();
    if (!state.armed) {
        return false;
    }
    state.calls.push_back(call);
    state.files.push_back(file);
    // This check comes before counting, so it fails the write even when failAt is -1, and the
    // planned index is not shifted.
    if (call == Call::Write && state.failNextWrite) {
        state.failNextWrite = false;
        errno = ENOSPC;
        return true;
    }
    // With failAt 2, the third counted call fails; with -1, counted never matches, so every call
    // passes.
    if (state.counted++ != state.plan.failAt) {
        return false;
    }
    state.fired = true;
    errno = state.plan.error;
    return true;
}

// Whether writing `size` bytes at `offset` (-1: at the file position) makes the file longer.
bool extends(int fd, std::size_t size, off_t offset) {
    struct stat info {};
    using FstatFn = int (*)(int, struct stat*);
    // The real fstat is used so that this probe is neither logged as a Stat call nor failed by the
    // plan.
    static const auto realFstat = realFunction<FstatFn>("fstat");
    if (realFstat(fd, &info) != 0) {
        return false;
    }
    // Example: for a 100-byte file, a 20-byte write at position 90 ends at 110, which is more than
    // 100, so it extends the file.
    const off_t at = offset >= 0 ? offset : lseek(fd, 0, SEEK_CUR);
    return at + static_cast<off_t>(size) > info.st_size;
}

// A disk that fills up mid-write: half the bytes go in, then the rest is refused.
bool writesPartially(int fd, std::size_t size, off_t offset) {
    // A write of fewer than 2 bytes cannot be split into a non-empty first half.
    return current().plan.partialWrite && size >= 2 && extends(fd, size, offset);
}

// A disk with no room left: a write that needs more of it is refused whole; one within the file is not.
bool refusedForRoom(int fd, std::size_t size, off_t offset) {
    if (!current().plan.diskFull || !extends(fd, size, offset)) {
        return false;
    }
    errno = ENOSPC;
    return true;
}

} // namespace

const char* callName(Call call) {
    static const char* const names[] = {"open", "read", "write",  "sync",  "rename", "close",
                                        "stat", "lock", "unlink", "mkdir", "chmod"};
    // Indexes the table by the enum's value, so the names must stay in the order Call declares
    // them.
    return names[static_cast<int>(call)];
}

void arm(const Plan& plan, const std::string& folder) {
    State& state = current();
    // Replacing the whole state also forgets descriptors opened before this point, so only files
    // opened after arming are watched by descriptor.
    state = State{};
    state.plan = plan;
    state.folder = folder;
    state.armed = true;
}

std::vector<Call> disarm() {
    State& state = current();
    // The calls and files are kept, so callFiles and fired can still be read after disarming,
    // until the next arm.
    state.armed = false;
    return state.calls;
}

std::vector<std::string> callFiles() {
    return current().files;
}

bool fired() {
    return current().fired;
}

bool silentByDesign(const std::vector<Call>& calls, const std::vector<std::string>& files, std::size_t index) {
    const Call call = calls.at(index);
    if (call == Call::Unlink || call == Call::Mkdir) {
        return true;
    }
    if (!files.at(index).ends_with("-journal") || (call != Call::Write && call != Call::Close)) {
        return false;
    }
    // Example: for Write(journal), Sync, Write(journal), Close(journal), index 0 has a later Sync
    // and returns false; indexes 2 and 3 have none and return true.
    for (std::size_t later = index + 1; later < calls.size(); ++later) {
        if (calls[later] == Call::Sync) {
            return false;
        }
    }
    return true;
}

bool onJournal(const std::vector<std::string>& files, std::size_t index) {
    return files.at(index).ends_with("-journal");
}

int openDescriptorCount() {
    DIR* dir = opendir("/proc/self/fd");
    int count = 0;
    // The listing includes "." and "..", and also the descriptor opendir itself holds, so the
    // number is only meaningful against another count taken the same way. It is 0 when the
    // directory cannot be opened.
    while (dir != nullptr && readdir(dir) != nullptr) {
        ++count;
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return count;
}

} // namespace faults

using faults::Call;
using faults::realFunction;
using faults::watched;

namespace {

bool failPath(Call call, const char* path) {
    return watched(path) && faults::shouldFail(call, faults::relative(path));
}

bool failFd(Call call, int fd) {
    // watched(fd) is checked first, so at() only looks up descriptors that are already recorded.
    return watched(fd) && faults::shouldFail(call, faults::current().descriptors.at(fd));
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is passed only when the flags create a file, so it is read from the
    // variable arguments only in that case.
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // Checked before the real call, so a planned failure neither creates nor opens anything.
    if (failPath(Call::Open, path)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
    const int fd = real(path, flags, mode);
    if (watched(path)) {
        faults::opened(fd, path);
    }
    return fd;
}

int mkostemp(char* pattern, int flags) {
    // The check sees the pattern while it still holds its placeholder characters; the real call
    // fills them in, so the descriptor is recorded under the name of the file actually made.
    if (failPath(Call::Open, pattern)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(char*, int)>("mkostemp");
    const int fd = real(pattern, flags);
    if (watched(pattern)) {
        faults::opened(fd, pattern);
    }
    return fd;
}

int close(int fd) {
    static const auto real = realFunction<int (*)(int)>("close");
    // The descriptor is gone even when close reports an error, as on Linux.
    const bool fail = failFd(Call::Close, fd);
    // Erased before the real close, so that a descriptor number the kernel hands out again is not
    // taken for the old file.
    faults::current().descriptors.erase(fd);
    // The injected errno is saved because the real close may overwrite it.
    const int saved = errno;
    const int result = real(fd);
    if (fail) {
        errno = saved;
        return -1;
    }
    return result;
}

ssize_t read(int fd, void* buffer, size_t size) {
    if (failFd(Call::Read, fd)) {
        return -1;
    }
    static const auto real = realFunction<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    if (failFd(Call::Read, fd)) {
        return -1;
    }
    static const auto real = realFunction<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return real(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto real = realFunction<ssize_t (*)(int, const void*, size_t)>("write");
    if (failFd(Call::Write, fd)) {
        // Example: a planned ENOSPC failure of a 100-byte write past the end, with partialWrite
        // set, writes 50 bytes, returns 50 as a short write and arms failNextWrite.
        if (errno == ENOSPC && faults::writesPartially(fd, size, -1)) {
            faults::current().failNextWrite = true;
            return real(fd, buffer, size / 2);
        }
        return -1;
    }
    // refusedForRoom applies only to writes the plan let through, and it does not count as a call.
    if (watched(fd) && faults::refusedForRoom(fd, size, -1)) {
        return -1;
    }
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static const auto real = realFunction<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (failFd(Call::Write, fd)) {
        if (errno == ENOSPC && faults::writesPartially(fd, size, offset)) {
            faults::current().failNextWrite = true;
            return real(fd, buffer, size / 2, offset);
        }
        return -1;
    }
    if (watched(fd) && faults::refusedForRoom(fd, size, offset)) {
        return -1;
    }
    return real(fd, buffer, size, offset);
}

int fsync(int fd) {
    if (failFd(Call::Sync, fd)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    if (failFd(Call::Sync, fd)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(int)>("fdatasync");
    return real(fd);
}

int rename(const char* from, const char* to) {
    // Only the source path is checked, so a rename from outside into the folder is neither counted
    // nor failed.
    if (failPath(Call::Rename, from)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int fstat(int fd, struct stat* info) {
    if (failFd(Call::Stat, fd)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(int, struct stat*)>("fstat");
    return real(fd, info);
}

int fcntl(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    // Taking a lock, waiting or not, is counted; letting one go is not.
    const bool waits = command == F_OFD_SETLKW || command == F_SETLKW;
    // F_SETLK with l_type F_UNLCK is not counted; F_SETLK with any other lock type, and any
    // F_SETLKW, is counted.
    const bool tries = (command == F_OFD_SETLK || command == F_SETLK) && argument != nullptr &&
                       static_cast<const struct flock*>(argument)->l_type != F_UNLCK;
    const bool locking = waits || tries;
    if (locking && failFd(Call::Lock, fd)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(int, int, ...)>("fcntl");
    return real(fd, command, argument);
}

int unlink(const char* path) {
    if (failPath(Call::Unlink, path)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(const char*)>("unlink");
    return real(path);
}

int mkdir(const char* path, mode_t mode) {
    if (failPath(Call::Mkdir, path)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
    if (failFd(Call::Chmod, fd)) {
        return -1;
    }
    static const auto real = realFunction<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

} // extern "C"
