#include "SettingFile.h"

#include "IoError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

constexpr off_t kRecordBytes = 2;

// The file opened for reading and writing, never created; closed on every path out.
class OpenSetting {
public:
    explicit OpenSetting(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0 && errno != ENOENT) {
            contacts::ThrowIoError(errno);
        }
    }
    ~OpenSetting() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenSetting(const OpenSetting&) = delete;
    OpenSetting& operator=(const OpenSetting&) = delete;

    bool Exists() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Reports a failed close, which may be the first news of a failed write.
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            contacts::ThrowIoError(errno);
        }
    }

private:
    int fd_;
};

off_t RecordCount(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        contacts::ThrowIoError(errno);
    }
    return info.st_size / kRecordBytes;
}

void readRecord(int fd, unsigned char (&record)[kRecordBytes]) {
    ssize_t done = 0;
    while (done < kRecordBytes) {
        const ssize_t got = ::pread(fd, record + done, kRecordBytes - done, done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            contacts::ThrowIoError(errno);
        }
        if (got == 0) {
            contacts::ThrowIoError(EIO); // the file shrank under us
        }
        done += got;
    }
}

void WriteRecord(int fd, const unsigned char (&record)[kRecordBytes]) {
    ssize_t done = 0;
    while (done < kRecordBytes) {
        const ssize_t put = ::pwrite(fd, record + done, kRecordBytes - done, done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            contacts::ThrowIoError(put < 0 ? errno : EIO);
        }
        done += put;
    }
    if (::fdatasync(fd) != 0 && errno != EINVAL) { // EINVAL: a special file that cannot be synced
        contacts::ThrowIoError(errno);
    }
}

} // namespace

std::optional<TSetting> readSettingFile(const std::string& path) {
    OpenSetting file(path);
    if (!file.Exists() || RecordCount(file.Fd()) == 0) {
        return std::nullopt;
    }
    unsigned char record[kRecordBytes];
    readRecord(file.Fd(), record);
    file.Close();
    return TSetting{record[0] != 0, record[1] != 0};
}

bool writeSettingFile(const std::string& path, const TSetting& setting) {
    OpenSetting file(path);
    if (!file.Exists()) {
        return false;
    }
    const unsigned char record[kRecordBytes] = {static_cast<unsigned char>(setting.Vkl ? 1 : 0),
                                                static_cast<unsigned char>(setting.No ? 1 : 0)};
    WriteRecord(file.Fd(), record);
    file.Close();
    return true;
}

} // namespace settings
