#include "WriteJournal.h"

#include "FileCalls.h"
#include "IoError.h"
#include "JournalEntry.h"
#include "ProgramFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace contacts {
namespace {

// A write cut off leaves the first part of the new bytes and the rest of the old ones. Any other
// content means the file was changed by other means since (a copy of the book put back, say), and the
// entry is not this file's to finish.
bool leftByThisWrite(std::span<const std::uint8_t> found, std::span<const std::uint8_t> before,
                     const RecordImage& after) {
    const auto done =
        static_cast<std::size_t>(std::mismatch(found.begin(), found.end(), after.begin()).first - found.begin());
    if (done == found.size()) {
        return true;
    }
    return before.size() == found.size() && std::equal(found.begin() + static_cast<std::ptrdiff_t>(done), found.end(),
                                                       before.begin() + static_cast<std::ptrdiff_t>(done));
}

off_t fileSize(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        throwIoError(errno);
    }
    return info.st_size;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Zeros from the journal's end up to a whole entry, synced: the blocks an entry needs are taken now,
// while there is room, so that recording an entry never needs more of the disk.
bool fillUp(int fd, off_t size) {
    const JournalEntryBytes zeros{};
    try {
        writeExactly(fd, zeros.data() + size, zeros.size() - static_cast<std::size_t>(size), size);
        syncData(fd);
    } catch (const IoError&) {
        return false;
    }
    return true;
}

// A journal made by the administrator in a user's folder (a run with sudo) would be refused to that
// user later; given to the book's owner at once, it stays theirs.
void giveToBookOwner(int fd, int baseFd) {
    struct stat book {};
    if (geteuid() == 0 && fstat(baseFd, &book) == 0 && book.st_uid != 0) {
        [[maybe_unused]] const int given = fchown(fd, book.st_uid, book.st_gid);
    }
}

} // namespace

WriteJournal::WriteJournal(std::string basePath, int baseFd) : basePath_(std::move(basePath)), baseFd_(baseFd) {}

WriteJournal::~WriteJournal() {
    release();
}

std::string WriteJournal::pathFor(const std::string& basePath) {
    return basePath + "-journal";
}

void WriteJournal::prepare() {
    if (fd_ >= 0) {
        return;
    }
    const std::string path = pathFor(basePath_);
    int fd = -1;
    do {
        // No link is followed, so the entry can never be written into another file; a device or pipe
        // under the name neither blocks the open nor passes the check below.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (usable && info.st_uid != geteuid()) {
        usable = false; // another user's entries are not ours to replay into the book
    } else if (usable && info.st_size == 0) {
        giveToBookOwner(fd, baseFd_);
        usable = fstat(fd, &info) == 0 && info.st_uid == geteuid();
    }
    if (usable && info.st_size < static_cast<off_t>(kJournalEntrySize)) {
        usable = fillUp(fd, info.st_size);
    }
    if (!usable) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

void WriteJournal::closeJournal() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    holdsEntry_ = false;
}

void WriteJournal::recover() {
    if (fd_ < 0) {
        return;
    }
    JournalEntryBytes bytes{};
    try {
        readExactly(fd_, bytes.data(), bytes.size(), 0);
    } catch (const IoError&) {
        closeJournal(); // the book is read and written without it
        return;
    }
    if (!journalEntryPresent(bytes)) {
        return;
    }
    holdsEntry_ = true;
    if (const std::optional<JournalEntry> entry = decodeJournalEntry(bytes, fileSize(baseFd_))) {
        replay(entry->slot, entry->appends ? nullptr : &entry->before, entry->after);
    }
    forget();
}

void WriteJournal::replay(std::int64_t slot, const RecordImage* before, const RecordImage& after) {
    const off_t offset = static_cast<off_t>(slot) * static_cast<off_t>(kRecordSize);
    const RangeLock lock(baseFd_, offset, static_cast<off_t>(kRecordSize), F_WRLCK);
    const off_t size = fileSize(baseFd_);
    if (size < offset) {
        return; // no write of ours leaves a gap before its slot
    }
    // An append cut off leaves part of a slot after the last whole one; an overwrite, a whole slot.
    const std::size_t present = static_cast<std::size_t>(std::min<off_t>(size - offset, kRecordSize));
    RecordImage found{};
    readExactly(baseFd_, found.data(), present, offset);
    const std::span<const std::uint8_t> foundPart(found.data(), present);
    if (before != nullptr ? (present != kRecordSize || !leftByThisWrite(foundPart, *before, after))
                          : !leftByThisWrite(foundPart, {}, after)) {
        return;
    }
    if (present != kRecordSize || found != after) {
        writeExactly(baseFd_, after.data(), after.size(), offset);
        syncData(baseFd_);
    }
    if (after[kDeletedOffset] == 1) {
        // The freed contact's photo goes with it, as the delete would have done; a failure here leaves
        // a picture nobody shows, and the next contact added to the slot replaces or removes it.
        ::unlink(photoPath(folderOf(basePath_), static_cast<std::int32_t>(slot)).c_str());
    }
}

bool WriteJournal::record(std::int64_t slot, const RecordImage* before, const RecordImage& after) {
    if (fd_ < 0) {
        return false;
    }
    JournalEntry entry;
    entry.slot = slot;
    entry.appends = before == nullptr;
    if (before != nullptr) {
        entry.before = *before;
    }
    entry.after = after;
    const JournalEntryBytes bytes = encodeJournalEntry(entry);
    holdsEntry_ = true;
    try {
        writeExactly(fd_, bytes.data(), bytes.size(), 0);
        // An overwrite cut off leaves a slot of two contacts, so its entry must be on the disk before the
        // slot is touched. An append cut off leaves only a partial slot, which is no record: its entry
        // lets the next open finish it after a kill, and it waits for the book's own sync.
        if (before != nullptr) {
            syncData(fd_);
        }
    } catch (const IoError&) {
        // Whatever part of the entry went in either fails its checksum or describes this very write.
        release();
        return false;
    }
    return true;
}

void WriteJournal::forget() {
    if (fd_ >= 0 && holdsEntry_) {
        const std::uint32_t none = 0;
        [[maybe_unused]] const ssize_t put = pwrite(fd_, &none, sizeof none, 0);
    }
    holdsEntry_ = false;
}

void WriteJournal::release() {
    forget();
    closeJournal();
}

} // namespace contacts
