#include "PhotoDecoder.h"

#include "PhotoImporter.h"
#include "PictureFormats.h"
#include "RegularFileRead.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace photoimport {
namespace {

// No photograph comes near this; a bigger file is refused before it is read into memory.
constexpr qint64 kMaxFileBytes = 256LL << 20;

// A pipe or a device under a picture's name is no picture file: it is refused before anything waits on it
// or reads it without end.
QByteArray readPictureFile(const QString& path) {
    try {
        return picture::readRegularFile(QFile::encodeName(path).toStdString(), kMaxFileBytes);
    } catch (const picture::FileTooLarge&) {
        throw std::runtime_error("Файл " + QFileInfo(path).fileName().toStdString() + " слишком велик для фотографии");
    } catch (const std::exception& error) {
        throw picture::CannotLoadPicture(error.what());
    }
}

// The decoder fills what a damaged file lacks (a cut-off JPEG, broken entropy data) with grey and only
// warns: what comes out is not the user's picture. Other warnings, such as an unknown TIFF tag or an odd
// colour profile, leave the picture whole.
bool reportsCorruptData(const Magick::Exception& warning) {
    for (const Magick::Exception* reported = &warning; reported != nullptr; reported = reported->nested()) {
        if (dynamic_cast<const Magick::WarningCorruptImage*>(reported) != nullptr) {
            return true;
        }
    }
    return false;
}

void readBlob(Magick::Image& decoded, const QByteArray& bytes) {
    try {
        decoded.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const Magick::Warning& warning) {
        if (reportsCorruptData(warning)) {
            throw picture::CannotLoadPicture(warning.what());
        }
    }
    // Past the read, a warning of a later step (a colour conversion, the resize) says nothing about the file.
    decoded.quiet(true);
}

Magick::Image decode(const QByteArray& bytes, const char* coder, QSize previewSize) {
    Magick::Image decoded;
    // Warnings are raised, not swallowed: a damaged picture must be told from a sound one.
    decoded.quiet(false);
    decoded.magick(coder);
    // The JPEG decoder then scales by 1/2 to 1/8 while decoding; other coders read the size option
    // differently, so they get none.
    if (previewSize.isValid() && qstrcmp(coder, "JPEG") == 0) {
        decoded.size(
            Magick::Geometry(static_cast<size_t>(previewSize.width()), static_cast<size_t>(previewSize.height())));
    }
    decoded.subImage(0);
    decoded.subRange(1);
    readBlob(decoded, bytes);
    return decoded;
}

// Whatever the file held (palette, grey, CMYK, alpha), the rest of the import works on plain RGB.
void makePlainRgb(Magick::Image& decoded) {
    if (decoded.colorSpace() != Magick::sRGBColorspace) {
        decoded.colorSpace(Magick::sRGBColorspace);
    }
    decoded.matte(false);
    decoded.classType(Magick::DirectClass);
}

} // namespace

Magick::Image decodeFirstPicture(const QString& path, QSize previewSize) {
    const QByteArray bytes = readPictureFile(path);
    const auto format = detectPictureFormat(QFileInfo(path).fileName(),
                                            QByteArrayView(bytes).first(qMin(bytes.size(), kSignatureLength)));
    if (!format) {
        throw picture::CannotLoadPicture("no picture format matches " + path.toStdString());
    }
    Magick::Image decoded = decode(bytes, format->coder, previewSize);
    if (decoded.columns() == 0 || decoded.rows() == 0) {
        throw std::runtime_error("Файл " + QFileInfo(path).fileName().toStdString() + " не содержит изображения");
    }
    makePlainRgb(decoded);
    return decoded;
}

QImage toRgbImage(Magick::Image decoded) {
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
