/*
 * Reads and overwrites the two-byte settings record at the start of an existing file, one byte per
 * option, with any nonzero byte read as true. OpenSetting opens the file, treats a missing file as
 * absent rather than as an error, and closes the descriptor on every way out. Failures become
 * contacts::IoError. Writes are synced to disk before the file is closed.
 */
#include "SettingFile.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

// One byte per option. recordCount divides the file size by this, so a 3-byte file counts as one
// record and a 1-byte file as none.
constexpr off_t kRecordBytes = 2;

// The file opened for reading and writing, never created; closed on every path out.
class OpenSetting {
public:
    explicit OpenSetting(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0 && errno != ENOENT) {
            contacts::throwIoError(errno);
        }
    }
    ~OpenSetting() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenSetting(const OpenSetting&) = delete;
    OpenSetting& operator=(const OpenSetting&) = delete;

    bool exists() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Reports a failed close, which may be the first news of a failed write.
    void close() {
        const int fd = fd_;
        // Cleared before closing, so the destructor never closes the descriptor a second time,
        // even when this close throws.
        fd_ = -1;
        if (::close(fd) != 0) {
            contacts::throwIoError(errno);
        }
    }

private:
    int fd_;
};

off_t recordCount(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        contacts::throwIoError(errno);
    }
    return info.st_size / kRecordBytes;
}

void readRecord(int fd, unsigned char (&record)[kRecordBytes]) {
    ssize_t done = 0;
    while (done < kRecordBytes) {
        // Reads at absolute offsets, so the record is always the file's first bytes whatever the
        // descriptor's position, and a short read carries on where it stopped.
        const ssize_t got = ::pread(fd, record + done, kRecordBytes - done, done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            contacts::throwIoError(errno);
        }
        if (got == 0) {
            contacts::throwIoError(EIO); // the file shrank under us
        }
        done += got;
    }
}

void writeRecord(int fd, const unsigned char (&record)[kRecordBytes]) {
    ssize_t done = 0;
    while (done < kRecordBytes) {
        const ssize_t put = ::pwrite(fd, record + done, kRecordBytes - done, done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that puts zero bytes would otherwise loop forever, so it is reported as EIO.
        if (put <= 0) {
            contacts::throwIoError(put < 0 ? errno : EIO);
        }
        done += put;
    }
    if (::fdatasync(fd) != 0 && errno != EINVAL) { // EINVAL: a special file that cannot be synced
        contacts::throwIoError(errno);
    }
}

} // namespace

std::optional<SettingRecord> readSettingFile(const std::string& path) {
    OpenSetting file(path);
    if (!file.exists() || recordCount(file.fd()) == 0) {
        return std::nullopt;
    }
    unsigned char record[kRecordBytes];
    readRecord(file.fd(), record);
    file.close();
    return SettingRecord{record[0] != 0, record[1] != 0};
}

bool writeSettingFile(const std::string& path, const SettingRecord& setting) {
    OpenSetting file(path);
    if (!file.exists()) {
        return false;
    }
    const unsigned char record[kRecordBytes] = {static_cast<unsigned char>(setting.Vkl ? 1 : 0),
                                                static_cast<unsigned char>(setting.No ? 1 : 0)};
    writeRecord(file.fd(), record);
    file.close();
    return true;
}

} // namespace settings
