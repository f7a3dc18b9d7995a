#pragma once

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace picture {

// The name leads to something other than a plain file: a folder, a pipe, a device, a socket.
class NotRegularFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file holds more bytes than the reader may take.
class FileTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of a plain file of at most maxBytes bytes. A pipe is never waited on and a device
// never read: the file is opened without blocking and judged by what the open descriptor is, and the limit
// holds for the bytes actually read, not for the size the file claims.
// Raises contacts::IoError when the file cannot be opened or read, NotRegularFile, FileTooLarge.
QByteArray readRegularFile(const std::string& path, qint64 maxBytes);

} // namespace picture
