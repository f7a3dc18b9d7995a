/*
 * Works out a picture file's format from its name and first bytes, and gives the decoder coder to
 * force for that content. `extensions` and `nameMatches` test a name against each format's
 * extensions. `contentCoder` runs one format's content test through small readers that treat bytes
 * past the end of the head as zero. `detectPictureFormat` makes two passes over `kFormats` in
 * order: first it looks for a format whose name matches and whose content passes, then for any
 * format whose content passes. `kFormats` order breaks ties in both passes.
 */
#include "PictureFormats.h"

#include <QString>

#include <array>
#include <cstdint>

namespace photoimport {
namespace {

// This order is the try order in both passes of `detectPictureFormat`, and `allPictureFormats`
// hands it out unchanged.
constexpr std::array kFormats{PictureFormat::Bmp,  PictureFormat::Jpeg, PictureFormat::Gif,     PictureFormat::Tga,
                              PictureFormat::Tiff, PictureFormat::Pcx,  PictureFormat::Png,     PictureFormat::Psd,
                              PictureFormat::Dds,  PictureFormat::Mng,  PictureFormat::Jpeg2000};

// The arrays are function statics, so the returned span stays valid after return. A value outside
// the enum gets an empty span, and `nameMatches` then answers false.
std::span<const char* const> extensions(PictureFormat format) {
    static constexpr std::array<const char*, 1> bmp{"bmp"};
    static constexpr std::array<const char*, 5> jpeg{"jpg", "jpeg", "jfif", "jpe", "jif"};
    static constexpr std::array<const char*, 1> gif{"gif"};
    static constexpr std::array<const char*, 1> tga{"tga"};
    static constexpr std::array<const char*, 2> tiff{"tif", "tiff"};
    static constexpr std::array<const char*, 1> pcx{"pcx"};
    static constexpr std::array<const char*, 1> png{"png"};
    static constexpr std::array<const char*, 2> psd{"psd", "pdd"};
    static constexpr std::array<const char*, 1> dds{"dds"};
    static constexpr std::array<const char*, 1> mng{"mng"};
    static constexpr std::array<const char*, 5> jpeg2000{"jp2", "j2k", "j2c", "jpx", "jpc"};
    switch (format) {
    case PictureFormat::Bmp:
        return bmp;
    case PictureFormat::Jpeg:
        return jpeg;
    case PictureFormat::Gif:
        return gif;
    case PictureFormat::Tga:
        return tga;
    case PictureFormat::Tiff:
        return tiff;
    case PictureFormat::Pcx:
        return pcx;
    case PictureFormat::Png:
        return png;
    case PictureFormat::Psd:
        return psd;
    case PictureFormat::Dds:
        return dds;
    case PictureFormat::Mng:
        return mng;
    case PictureFormat::Jpeg2000:
        return jpeg2000;
    }
    return {};
}

// A position past the end reads as 0 instead of out of bounds. A short head therefore fails the
// value tests below: for the head "BM" alone, `isBmp` reads 0 at offset 14, which is not in its
// list.
std::uint8_t byte(QByteArrayView head, qsizetype at) {
    return at < head.size() ? static_cast<std::uint8_t>(head[at]) : 0;
}

// Low byte first: bytes 0x34 then 0x12 at `at` give 0x1234.
unsigned littleEndian16(QByteArrayView head, qsizetype at) {
    return byte(head, at) | (byte(head, at + 1) << 8);
}

unsigned littleEndian32(QByteArrayView head, qsizetype at) {
    return littleEndian16(head, at) | (littleEndian16(head, at + 2) << 16);
}

bool startsWith(QByteArrayView head, QByteArrayView signature) {
    // A head shorter than the signature fails before any comparison.
    return head.size() >= signature.size() && head.first(signature.size()) == signature;
}

bool oneOf(unsigned value, std::initializer_list<unsigned> allowed) {
    for (const unsigned candidate : allowed) {
        if (value == candidate) {
            return true;
        }
    }
    return false;
}

// "BM" alone is common text; the size of the header that follows tells a real bitmap.
bool isBmp(QByteArrayView head) {
    return startsWith(head, "BM") && oneOf(littleEndian32(head, 14), {12, 40, 52, 56, 64, 108, 124});
}

// TGA has no signature: the header fields must hold values a TGA writer can produce.
bool isTga(QByteArrayView head) {
    // Besides the 18-byte minimum, four things must hold. Byte 1 must be 0 or 1, and it must be 1
    // exactly when the image type in byte 2 is 1 or 9. Byte 16 must come from the depth list. The
    // 16-bit values at 12 and 14 must be nonzero. For example, type 2 with byte 1 set to 1 fails,
    // since `mapped` is false.
    if (head.size() < 18) {
        return false;
    }
    const unsigned colorMapType = byte(head, 1);
    const unsigned imageType = byte(head, 2);
    const bool mapped = imageType == 1 || imageType == 9;
    return colorMapType <= 1 && oneOf(imageType, {1, 2, 3, 9, 10, 11}) && (mapped == (colorMapType == 1)) &&
           oneOf(byte(head, 16), {8, 15, 16, 24, 32}) && littleEndian16(head, 12) > 0 && littleEndian16(head, 14) > 0;
}

bool isPcx(QByteArrayView head) {
    // Byte 0 must be 0x0A, and bytes 1 to 3 must each hold one of a few allowed values. A head
    // under 4 bytes fails.
    return head.size() >= 4 && byte(head, 0) == 0x0A && oneOf(byte(head, 1), {0, 2, 3, 4, 5}) && byte(head, 2) <= 1 &&
           oneOf(byte(head, 3), {1, 2, 4, 8});
}

bool isPsd(QByteArrayView head) {
    // After "8BPS", byte 4 must be 0 and byte 5 must be 1.
    return startsWith(head, "8BPS") && byte(head, 4) == 0 && byte(head, 5) == 1;
}

bool isDds(QByteArrayView head) {
    // After "DDS ", the little-endian 32-bit value at offset 4 must equal 124.
    return startsWith(head, "DDS ") && littleEndian32(head, 4) == 124;
}

std::optional<const char*> jpeg2000Coder(QByteArrayView head) {
    // The signature is built with an explicit length so its zero bytes are part of the comparison.
    if (startsWith(head, QByteArrayView("\0\0\0\x0CjP  \r\n\x87\n", 12))) {
        return "JP2";
    }
    if (startsWith(head, "\xFF\x4F\xFF\x51")) {
        return "J2K";
    }
    return std::nullopt;
}

// Turns a passed test into the given coder name and a failed one into nothing.
std::optional<const char*> when(bool passes, const char* coder) {
    return passes ? std::optional<const char*>(coder) : std::nullopt;
}

} // namespace

std::span<const PictureFormat> allPictureFormats() {
    return kFormats;
}

// The extension is matched with its leading dot, in any letter case. "Photo.JPEG" matches `Jpeg`,
// but a name that is just "jpeg" does not.
bool nameMatches(PictureFormat format, QStringView fileName) {
    for (const char* extension : extensions(format)) {
        if (fileName.endsWith(u'.' + QString::fromLatin1(extension), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::optional<const char*> contentCoder(PictureFormat format, QByteArrayView head) {
    switch (format) {
    case PictureFormat::Bmp:
        return when(isBmp(head), "BMP");
    case PictureFormat::Jpeg:
        return when(startsWith(head, "\xFF\xD8\xFF"), "JPEG");
    case PictureFormat::Gif:
        return when(startsWith(head, "GIF87a") || startsWith(head, "GIF89a"), "GIF");
    case PictureFormat::Tga:
        return when(isTga(head), "TGA");
    case PictureFormat::Tiff:
        // Both signatures contain a zero byte, so each is given its length explicitly.
        return when(startsWith(head, QByteArrayView("II*\0", 4)) || startsWith(head, QByteArrayView("MM\0*", 4)),
                    "TIFF");
    case PictureFormat::Pcx:
        return when(isPcx(head), "PCX");
    case PictureFormat::Png:
        return when(startsWith(head, "\x89PNG\r\n\x1A\n"), "PNG");
    case PictureFormat::Psd:
        return when(isPsd(head), "PSD");
    case PictureFormat::Dds:
        return when(isDds(head), "DDS");
    case PictureFormat::Mng:
        return when(startsWith(head, "\x8AMNG\r\n\x1A\n"), "MNG");
    case PictureFormat::Jpeg2000:
        return jpeg2000Coder(head);
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

// Example: "a.bmp" holding PNG bytes. In the first pass only `Bmp` matches the name, and its
// content test fails. The second pass then returns `Png` with "PNG".
std::optional<DetectedFormat> detectPictureFormat(QStringView fileName, QByteArrayView head) {
    for (const PictureFormat format : kFormats) {
        if (nameMatches(format, fileName)) {
            if (const auto coder = contentCoder(format, head)) {
                return DetectedFormat{format, *coder};
            }
        }
    }
    // This pass ignores the name. A head that passes both the TGA and PCX tests is reported as
    // TGA, because `Tga` comes first in `kFormats`.
    for (const PictureFormat format : kFormats) {
        if (const auto coder = contentCoder(format, head)) {
            return DetectedFormat{format, *coder};
        }
    }
    // Reached when no content test passes, even if the name matches a format.
    return std::nullopt;
}

} // namespace photoimport
