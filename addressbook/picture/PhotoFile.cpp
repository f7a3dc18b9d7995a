#include "PhotoFile.h"

#include "FileReplace.h"
#include "IoError.h"
#include "PhotoImporter.h"
#include "RegularFileRead.h"

#include <QBuffer>
#include <QImageWriter>

#include <cerrno>
#include <unistd.h>

namespace picture {
namespace {

// A photo the program writes is at most 120 x 120 pixels; this leaves room for any photo a user puts
// there by hand, and keeps an endless or enormous file from being read whole.
constexpr qint64 kMaxPhotoFileBytes = 64LL << 20;

const char* const kDamagedPhoto = "Файл фотографии повреждён или имеет неизвестный формат";

// An encoder that fails leaves nothing or a part, and a photo file of that would keep the contact from
// ever opening again: the failure is the write's failure.
QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) {
        writer.setQuality(quality);
        writer.setProgressiveScanWrite(false);
    }
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)) || bytes.isEmpty()) {
        throw contacts::IoError(EIO, std::string("Невозможно сохранить фотографию в формате ") + format);
    }
    return bytes;
}

const char* formatBySignature(const QByteArray& data) {
    if (data.startsWith("BM")) {
        return "BMP";
    }
    if (data.startsWith("\xFF\xD8\xFF")) {
        return "JPEG";
    }
    return nullptr;
}

QByteArray readPhotoBytes(const std::string& path) {
    try {
        return readRegularFile(path, kMaxPhotoFileBytes);
    } catch (const NotRegularFile&) {
        throw PhotoFormatError(kDamagedPhoto);
    } catch (const FileTooLarge&) {
        throw PhotoFormatError(kDamagedPhoto);
    }
}

} // namespace

QByteArray encodePhoto(const Picture& picture) {
    if (!picture.fileBytes.isEmpty()) {
        return picture.fileBytes;
    }
    // Qt writes 24 bits per pixel, uncompressed, for any bitmap without a palette.
    return picture.kind == PictureKind::Jpeg ? encode(picture.image, "JPEG", 90) : encode(picture.image, "BMP", -1);
}

void writePhotoFile(const Picture& picture, const std::string& path) {
    replaceFileWhole(path, encodePhoto(picture));
}

Picture readPhotoFile(const std::string& path) {
    const QByteArray data = readPhotoBytes(path);
    const char* format = formatBySignature(data);
    QImage image;
    if (format != nullptr) {
        image.loadFromData(data, format);
    }
    if (image.isNull()) {
        throw PhotoFormatError(kDamagedPhoto);
    }
    return Picture{PictureKind::Jpeg, image.convertToFormat(QImage::Format_RGB888)};
}

void removePhotoFile(const std::string& path) {
    ::unlink(path.c_str());
}

} // namespace picture
