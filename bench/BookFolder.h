#pragma once

#include "ContactFixture.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace bench {

// A temporary program folder holding a generated "Base.dat"; removed with the object.
class BookFolder {
public:
    explicit BookFolder(const BookShape& shape);
    const std::string& pathOf() const { return path_; }
    std::string basePath() const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

// Reads the whole file once in large blocks, as the cheapest possible pass over it; returns its size.
std::size_t readFileOnce(const std::string& path);

// The live records of the file, read in one pass and decoded: what any program must do to use them.
std::vector<contacts::ContactRecord> readLiveRecords(const std::string& path);

// Appends `bytes` to the file in one write and waits until they are on the disk (fdatasync).
bool appendAndSync(const std::string& path, const std::vector<char>& bytes);

} // namespace bench
