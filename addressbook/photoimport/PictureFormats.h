#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>
#include <span>

namespace photoimport {

// The eleven picture formats the import accepts, in the order they are tried.
enum class PictureFormat { Bmp, Jpeg, Gif, Tga, Tiff, Pcx, Png, Psd, Dds, Mng, Jpeg2000 };

// What the detector found: the format and the decoder coder to force for this content
// (JPEG 2000 has two: the boxed file format and the bare code stream).
struct DetectedFormat {
    PictureFormat format;
    const char* coder;
};

// How many leading bytes of a file the content tests look at.
inline constexpr qsizetype kSignatureLength = 32;

std::span<const PictureFormat> allPictureFormats();

// True when the name ends in one of the format's extensions, in any letter case.
bool nameMatches(PictureFormat format, QStringView fileName);

// The content test of one format on the first bytes of a file; the coder to force, or nothing.
std::optional<const char*> contentCoder(PictureFormat format, QByteArrayView head);

// The format by name first, then by content: the format the name suggests is taken when its content
// test passes; otherwise the first format whose content test passes, whatever the name. Nothing when
// the content passes no test, so a file is never decoded by its name alone.
std::optional<DetectedFormat> detectPictureFormat(QStringView fileName, QByteArrayView head);

} // namespace photoimport
