#include "PhotoDecoder.h"

#include "PhotoImporter.h"
#include "PictureFormats.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace photoimport {
namespace {

// No photograph comes near this; a bigger file is refused before it is read into memory.
constexpr qint64 kMaxFileBytes = 256LL << 20;

QByteArray ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw picture::CannotLoadPicture(file.errorString().toStdString());
    }
    if (file.size() > kMaxFileBytes) {
        throw std::runtime_error("Файл " + QFileInfo(path).fileName().toStdString() + " слишком велик для фотографии");
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw picture::CannotLoadPicture(file.errorString().toStdString());
    }
    return bytes;
}

Magick::Image Decode(const QByteArray& bytes, const char* coder, QSize previewSize) {
    Magick::Image decoded;
    decoded.quiet(true);
    decoded.magick(coder);
    // The JPEG decoder then scales by 1/2 to 1/8 while decoding; other coders read the size option
    // differently, so they get none.
    if (previewSize.isValid() && qstrcmp(coder, "JPEG") == 0) {
        decoded.size(Magick::Geometry(static_cast<size_t>(previewSize.width()),
                                      static_cast<size_t>(previewSize.height())));
    }
    decoded.subImage(0);
    decoded.subRange(1);
    decoded.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    return decoded;
}

// Whatever the file held (palette, grey, CMYK, alpha), the rest of the import works on plain RGB.
void MakePlainRgb(Magick::Image& decoded) {
    if (decoded.colorSpace() != Magick::sRGBColorspace) {
        decoded.colorSpace(Magick::sRGBColorspace);
    }
    decoded.matte(false);
    decoded.classType(Magick::DirectClass);
}

} // namespace

Magick::Image DecodeFirstPicture(const QString& path, QSize previewSize) {
    const QByteArray bytes = ReadPictureFile(path);
    const auto format = DetectPictureFormat(QFileInfo(path).fileName(),
                                            QByteArrayView(bytes).first(qMin(bytes.size(), kSignatureLength)));
    if (!format) {
        throw picture::CannotLoadPicture("no picture format matches " + path.toStdString());
    }
    Magick::Image decoded = Decode(bytes, format->coder, previewSize);
    if (decoded.columns() == 0 || decoded.rows() == 0) {
        throw std::runtime_error("Файл " + QFileInfo(path).fileName().toStdString() + " не содержит изображения");
    }
    MakePlainRgb(decoded);
    return decoded;
}

QImage ToRgbImage(Magick::Image decoded) {
    const int width = static_cast<int>(decoded.columns());
    const int height = static_cast<int>(decoded.rows());
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    // Rows one by one: QImage pads its scan lines, the decoder writes them packed.
    for (int y = 0; y < height; ++y) {
        decoded.write(0, y, static_cast<size_t>(width), 1, "RGB", Magick::CharPixel, image.scanLine(y));
    }
    return image;
}

} // namespace photoimport
