/*
 * Turns a card's picture bytes into a stored photo. A baseline JPEG that already has the photo's
 * size is read straight from the file and keeps its original bytes. Any other picture is written
 * to a temporary file and passed to the editor's importer. Every failure comes back as a Russian
 * reason instead of an exception.
 */
#include "CardPhoto.h"

#include "FitRule.h"
#include "PhotoFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <exception>
#include <utility>

namespace interchange {
namespace {

// As large as a photo file the book reads; a card's picture beyond it is no photo.
constexpr qsizetype kMaxPhotoBytes = 64LL << 20;

// The picture import reads a file and knows formats by name and content together.
QString extensionBySignature(const QByteArray& bytes) {
    // The first signature the bytes start with wins; the table gives each one's file extension
    // outright.
    static const std::pair<QByteArray, const char*> signatures[] = {
        {QByteArray("\xFF\xD8\xFF"), "jpg"}, {QByteArray("\x89PNG"), "png"},  {QByteArray("GIF8"), "gif"},
        {QByteArray("BM"), "bmp"},           {QByteArray("II*\0", 4), "tif"}, {QByteArray("MM\0*", 4), "tif"},
        {QByteArray("8BPS"), "psd"},         {QByteArray("DDS "), "dds"}};
    for (const auto& [start, extension] : signatures) {
        if (bytes.startsWith(start)) {
            return QString::fromLatin1(extension);
        }
    }
    // No signature matched: the importer still gets a file and judges it by its content.
    return QStringLiteral("dat");
}

bool alreadyPhotoSized(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    // Only the JPEG header is read for its size, not the image. Without a readable size the answer
    // is false.
    QImageReader reader(&buffer, "JPEG");
    const QSize size = reader.size();
    // True only when fitting leaves the size unchanged, that is, when the picture needs no
    // resampling.
    return size.isValid() && photoimport::fitPhotoSize(size) == size;
}

} // namespace

bool isBaselineJpeg(const QByteArray& bytes) {
    if (!bytes.startsWith("\xFF\xD8")) {
        return false;
    }
    // Walks the marker segments after the start marker until the first frame header decides the
    // answer.
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        // A byte other than 0xFF where a marker should be, such as scan data before any frame,
        // means no answer and counts as not baseline.
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) {
            return false;
        }
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        // The three excluded codes in this range are markers but not frame headers, so the walk
        // steps over them.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return marker == 0xC0;
        }
        // The big-endian length includes its own two bytes. For example, FF E0 00 10 at offset 2
        // moves the walk to 2 + 2 + 16 = 20.
        const int length = (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        at += 2 + length;
    }
    // The bytes ran out, with fewer than four left, before any frame header.
    return false;
}

CardPhotoResult photoFromCard(const QByteArray& bytes, picture::PhotoImporter* photos) {
    if (bytes.size() > kMaxPhotoBytes) {
        return {std::nullopt, QStringLiteral("файл фотографии слишком велик")};
    }
    // The folder and the file in it are removed when this function returns, on every path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.") + extensionBySignature(bytes));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {std::nullopt, QStringLiteral("не удалось сохранить фотографию во временный файл")};
    }
    // Closed before anything reads the path back, so every written byte is in the file.
    file.close();
    try {
        if (isBaselineJpeg(bytes) && alreadyPhotoSized(bytes)) {
            picture::Picture picture = picture::readPhotoFile(path.toStdString());
            // The original bytes are kept, so the stored photo is the card's file unchanged.
            picture.fileBytes = bytes;
            return {picture, {}};
        }
        if (photos == nullptr) {
            return {std::nullopt, QStringLiteral("картинки сейчас не загружаются")};
        }
        return {picture::Picture{picture::PictureKind::Bitmap, photos->importPhoto(path)}, {}};
    } catch (const picture::CannotLoadPicture&) {
        return {std::nullopt, QStringLiteral("не картинка известного формата")};
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

} // namespace interchange
