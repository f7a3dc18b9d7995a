#pragma once

#include "ContactFixture.h"

#include <QTemporaryDir>

#include <string>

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

} // namespace bench
