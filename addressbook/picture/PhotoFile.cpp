#include "PhotoFile.h"

#include "IoError.h"
#include "PhotoImporter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace picture {
namespace {

QByteArray EncodeBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes 24 bits per pixel, uncompressed, for any picture without a palette.
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

QByteArray EncodeJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(false);
    writer.write(image.convertToFormat(QImage::Format_RGB888));
    return bytes;
}

void WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            contacts::ThrowIoError(errno);
        }
        done += put;
    }
}

std::vector<char> ReadAll(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        contacts::ThrowIoError(errno);
    }
    std::vector<char> data;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            contacts::ThrowIoError(error);
        }
        if (got == 0) {
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    ::close(fd);
    return data;
}

const char* FormatBySignature(const std::vector<char>& data) {
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        return "BMP";
    }
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF) {
        return "JPEG";
    }
    return nullptr;
}

} // namespace

QByteArray EncodePhoto(const Picture& picture) {
    return picture.kind == PictureKind::Jpeg ? EncodeJpeg(picture.image) : EncodeBitmap(picture.image);
}

void WritePhotoFile(const Picture& picture, const std::string& path) {
    const QByteArray bytes = EncodePhoto(picture);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        contacts::ThrowIoError(errno);
    }
    try {
        WriteAll(fd, bytes);
        if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
            contacts::ThrowIoError(errno);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        contacts::ThrowIoError(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        contacts::ThrowIoError(error);
    }
}

Picture ReadPhotoFile(const std::string& path) {
    const std::vector<char> data = ReadAll(path);
    const char* format = FormatBySignature(data);
    QImage image;
    if (format != nullptr) {
        image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), format);
    }
    if (image.isNull()) {
        throw PhotoFormatError("Файл фотографии повреждён или имеет неизвестный формат");
    }
    return Picture{PictureKind::Jpeg, image.convertToFormat(QImage::Format_RGB888)};
}

void RemovePhotoFile(const std::string& path) {
    ::unlink(path.c_str());
}

} // namespace picture
