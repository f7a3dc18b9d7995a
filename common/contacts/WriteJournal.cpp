#include "WriteJournal.h"

#include "FileCalls.h"
#include "IoError.h"
#include "ProgramFolder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

// Entry layout: magic, checksum of the rest, slot, whether the write appends, the slot's bytes before
// the write (zero for an append) and after it.
constexpr std::uint32_t kMagic = 0x324E4A56; // "VJN2"
constexpr std::size_t kChecksumOffset = 4;
constexpr std::size_t kSlotOffset = 8;
constexpr std::size_t kAppendsOffset = 16;
constexpr std::size_t kBeforeOffset = 24;
constexpr std::size_t kAfterOffset = kBeforeOffset + kZapisSize;
constexpr std::size_t kEntrySize = kAfterOffset + kZapisSize;
using Entry = std::array<std::uint8_t, kEntrySize>;

template <typename T> void Put(Entry& entry, std::size_t offset, T value) {
    std::memcpy(entry.data() + offset, &value, sizeof value);
}

template <typename T> T Get(const Entry& entry, std::size_t offset) {
    T value{};
    std::memcpy(&value, entry.data() + offset, sizeof value);
    return value;
}

ZapisBytes SlotBytes(const Entry& entry, std::size_t offset) {
    ZapisBytes bytes{};
    std::copy_n(entry.begin() + static_cast<std::ptrdiff_t>(offset), kZapisSize, bytes.begin());
    return bytes;
}

// FNV-1a: enough to tell an entry written whole from one a power cut left half on the disk.
std::uint32_t Checksum(const Entry& entry) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = kSlotOffset; i < entry.size(); ++i) {
        hash = (hash ^ entry[i]) * 16777619u;
    }
    return hash;
}

// A write cut off leaves the first part of the new bytes and the rest of the old ones. Any other
// content means the file was changed by other means since (a copy of the book put back, say), and the
// entry is not this file's to finish.
bool LeftByThisWrite(std::span<const std::uint8_t> found, std::span<const std::uint8_t> before,
                     const ZapisBytes& after) {
    const auto done =
        static_cast<std::size_t>(std::mismatch(found.begin(), found.end(), after.begin()).first - found.begin());
    if (done == found.size()) {
        return true;
    }
    return before.size() == found.size() && std::equal(found.begin() + static_cast<std::ptrdiff_t>(done), found.end(),
                                                       before.begin() + static_cast<std::ptrdiff_t>(done));
}

off_t FileSize(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        ThrowIoError(errno);
    }
    return info.st_size;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The whole journal, exclusively; false when another open holds it.
bool TryLockWhole(int fd, bool wait) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (!wait && (errno == EAGAIN || errno == EACCES)) {
            return false;
        }
        ThrowIoError(errno);
    }
    return true;
}

} // namespace

WriteJournal::WriteJournal(std::string basePath, int baseFd) : basePath_(std::move(basePath)), baseFd_(baseFd) {}

WriteJournal::~WriteJournal() {
    Release();
}

std::string WriteJournal::PathFor(const std::string& basePath) {
    return basePath + "-journal";
}

void WriteJournal::Open(bool create) {
    const std::string path = PathFor(basePath_);
    do {
        fd_ = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)
                     : ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        ThrowIoError(errno);
    }
}

void WriteJournal::CloseJournal() {
    if (fd_ >= 0) {
        ::close(fd_); // also drops the lock
        fd_ = -1;
    }
    locked_ = false;
}

void WriteJournal::Recover() {
    try {
        Open(false);
    } catch (const IoError& error) {
        if (error.errorNumber() == ENOENT) {
            return; // nothing was ever written through a journal here
        }
        throw;
    }
    try {
        // A writer holds the journal from its first write until it closes the book: it is alive and
        // its entry describes a write in progress, not one to finish.
        if (TryLockWhole(fd_, false)) {
            locked_ = true;
            struct stat info {};
            if (fstat(fd_, &info) != 0) {
                ThrowIoError(errno);
            }
            Entry entry{};
            if (info.st_size >= static_cast<off_t>(kEntrySize)) {
                ReadExactly(fd_, entry.data(), entry.size(), 0);
            }
            // An entry with a wrong checksum was cut off itself, so its write to the book never began.
            if (Get<std::uint32_t>(entry, 0) == kMagic &&
                Get<std::uint32_t>(entry, kChecksumOffset) == Checksum(entry)) {
                const bool appends = Get<std::uint64_t>(entry, kAppendsOffset) != 0;
                const ZapisBytes before = SlotBytes(entry, kBeforeOffset);
                Replay(Get<std::int64_t>(entry, kSlotOffset), appends ? nullptr : &before,
                       SlotBytes(entry, kAfterOffset));
            }
            if (Get<std::uint32_t>(entry, 0) != 0) {
                Forget();
            }
        }
    } catch (...) {
        CloseJournal();
        throw;
    }
    CloseJournal();
}

void WriteJournal::Replay(std::int64_t slot, const ZapisBytes* before, const ZapisBytes& after) {
    if (slot < 0) {
        return;
    }
    const off_t offset = static_cast<off_t>(slot) * static_cast<off_t>(kZapisSize);
    const RangeLock lock(baseFd_, offset, static_cast<off_t>(kZapisSize), F_WRLCK);
    const off_t size = FileSize(baseFd_);
    if (size < offset) {
        return; // no write of ours leaves a gap before its slot
    }
    // An append cut off leaves part of a slot after the last whole one; an overwrite, a whole slot.
    const std::size_t present = static_cast<std::size_t>(std::min<off_t>(size - offset, kZapisSize));
    ZapisBytes found{};
    ReadExactly(baseFd_, found.data(), present, offset);
    const std::span<const std::uint8_t> foundPart(found.data(), present);
    if (before != nullptr ? (present != kZapisSize || !LeftByThisWrite(foundPart, *before, after))
                          : !LeftByThisWrite(foundPart, {}, after)) {
        return;
    }
    if (present != kZapisSize || found != after) {
        WriteExactly(baseFd_, after.data(), after.size(), offset);
        SyncData(baseFd_);
    }
    if (after[kDeletedOffset] == 1) {
        // The freed contact's photo goes with it, as the delete would have done; a failure here leaves
        // a picture nobody shows, and the next contact added to the slot replaces or removes it.
        ::unlink(PhotoPath(FolderOf(basePath_), static_cast<std::int32_t>(slot)).c_str());
    }
}

void WriteJournal::Record(std::int64_t slot, const ZapisBytes* before, const ZapisBytes& after) {
    if (fd_ < 0) {
        Open(true);
        try {
            TryLockWhole(fd_, true);
        } catch (...) {
            CloseJournal();
            throw;
        }
        locked_ = true;
    }
    Entry entry{};
    Put(entry, 0, kMagic);
    Put(entry, kSlotOffset, slot);
    Put(entry, kAppendsOffset, std::uint64_t{before == nullptr ? 1u : 0u});
    if (before != nullptr) {
        std::copy(before->begin(), before->end(), entry.begin() + kBeforeOffset);
    }
    std::copy(after.begin(), after.end(), entry.begin() + kAfterOffset);
    Put(entry, kChecksumOffset, Checksum(entry));
    WriteExactly(fd_, entry.data(), entry.size(), 0);
    SyncData(fd_);
}

void WriteJournal::Forget() {
    if (fd_ >= 0 && locked_) {
        const std::uint32_t none = 0;
        [[maybe_unused]] const ssize_t put = pwrite(fd_, &none, sizeof none, 0);
    }
}

void WriteJournal::Release() {
    Forget();
    CloseJournal();
}

} // namespace contacts
