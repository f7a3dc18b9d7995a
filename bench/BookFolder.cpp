/*
 * Builds a temporary program folder holding a generated book, and gives the benchmarks plain POSIX
 * passes over such files: one raw read, a read that decodes the live records, and an append that
 * waits for the disk. Each helper closes its descriptor before throwing or returning, so a failure
 * leaves none open.
 */
#include "BookFolder.h"

#include "ProgramFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace bench {

BookFolder::BookFolder(const BookShape& shape) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    // Kept with a trailing slash; both pathOf() and basePath() derive from this one string.
    path_ = dir_.path().toStdString() + "/";
    writeBaseFile(basePath(), makeBook(shape));
}

std::string BookFolder::basePath() const {
    return contacts::basePath(path_);
}

std::size_t readFileOnce(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    ssize_t got = 0;
    // read returns 0 at the end of the file and -1 on error; either ends the loop, and got keeps
    // the value that ended it for the check below.
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (got < 0) {
        throw std::runtime_error("cannot read " + path);
    }
    return total;
}

std::vector<contacts::ContactRecord> readLiveRecords(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    ::close(fd);
    if (got < 0) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<contacts::ContactRecord> records;
    // Only whole records are decoded: a file two and a half records long yields at most two, and
    // the trailing fragment is ignored.
    for (std::size_t offset = 0; offset + contacts::kRecordSize <= bytes.size(); offset += contacts::kRecordSize) {
        if (bytes[offset + contacts::kDeletedOffset] == 0) {
            records.push_back(contacts::decodeRecord(
                std::span<const std::uint8_t, contacts::kRecordSize>(bytes.data() + offset, contacts::kRecordSize)));
        }
    }
    return records;
}

bool appendAndSync(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // A short or failed write returns false without syncing; O_APPEND leaves the existing content
    // untouched.
    const bool synced = written && ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace bench
