#include "PictureFormats.h"

#include <QString>

#include <array>
#include <cstdint>

namespace photoimport {
namespace {

constexpr std::array kFormats{PictureFormat::Bmp,  PictureFormat::Jpeg, PictureFormat::Gif,     PictureFormat::Tga,
                              PictureFormat::Tiff, PictureFormat::Pcx,  PictureFormat::Png,     PictureFormat::Psd,
                              PictureFormat::Dds,  PictureFormat::Mng,  PictureFormat::Jpeg2000};

std::span<const char* const> Extensions(PictureFormat format) {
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

std::uint8_t Byte(QByteArrayView head, qsizetype at) {
    return at < head.size() ? static_cast<std::uint8_t>(head[at]) : 0;
}

unsigned LittleEndian16(QByteArrayView head, qsizetype at) {
    return Byte(head, at) | (Byte(head, at + 1) << 8);
}

unsigned LittleEndian32(QByteArrayView head, qsizetype at) {
    return LittleEndian16(head, at) | (LittleEndian16(head, at + 2) << 16);
}

bool StartsWith(QByteArrayView head, QByteArrayView signature) {
    return head.size() >= signature.size() && head.first(signature.size()) == signature;
}

bool OneOf(unsigned value, std::initializer_list<unsigned> allowed) {
    for (const unsigned candidate : allowed) {
        if (value == candidate) {
            return true;
        }
    }
    return false;
}

// "BM" alone is common text; the size of the header that follows tells a real bitmap.
bool IsBmp(QByteArrayView head) {
    return StartsWith(head, "BM") && OneOf(LittleEndian32(head, 14), {12, 40, 52, 56, 64, 108, 124});
}

// TGA has no signature: the header fields must hold values a TGA writer can produce.
bool IsTga(QByteArrayView head) {
    if (head.size() < 18) {
        return false;
    }
    const unsigned colorMapType = Byte(head, 1);
    const unsigned imageType = Byte(head, 2);
    const bool mapped = imageType == 1 || imageType == 9;
    return colorMapType <= 1 && OneOf(imageType, {1, 2, 3, 9, 10, 11}) && (mapped == (colorMapType == 1)) &&
           OneOf(Byte(head, 16), {8, 15, 16, 24, 32}) && LittleEndian16(head, 12) > 0 && LittleEndian16(head, 14) > 0;
}

bool IsPcx(QByteArrayView head) {
    return head.size() >= 4 && Byte(head, 0) == 0x0A && OneOf(Byte(head, 1), {0, 2, 3, 4, 5}) && Byte(head, 2) <= 1 &&
           OneOf(Byte(head, 3), {1, 2, 4, 8});
}

bool IsPsd(QByteArrayView head) {
    return StartsWith(head, "8BPS") && Byte(head, 4) == 0 && Byte(head, 5) == 1;
}

bool IsDds(QByteArrayView head) {
    return StartsWith(head, "DDS ") && LittleEndian32(head, 4) == 124;
}

std::optional<const char*> Jpeg2000Coder(QByteArrayView head) {
    if (StartsWith(head, QByteArrayView("\0\0\0\x0CjP  \r\n\x87\n", 12))) {
        return "JP2";
    }
    if (StartsWith(head, "\xFF\x4F\xFF\x51")) {
        return "J2K";
    }
    return std::nullopt;
}

std::optional<const char*> When(bool passes, const char* coder) {
    return passes ? std::optional<const char*>(coder) : std::nullopt;
}

} // namespace

std::span<const PictureFormat> AllPictureFormats() {
    return kFormats;
}

bool NameMatches(PictureFormat format, QStringView fileName) {
    for (const char* extension : Extensions(format)) {
        if (fileName.endsWith(u'.' + QString::fromLatin1(extension), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::optional<const char*> ContentCoder(PictureFormat format, QByteArrayView head) {
    switch (format) {
    case PictureFormat::Bmp:
        return When(IsBmp(head), "BMP");
    case PictureFormat::Jpeg:
        return When(StartsWith(head, "\xFF\xD8\xFF"), "JPEG");
    case PictureFormat::Gif:
        return When(StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a"), "GIF");
    case PictureFormat::Tga:
        return When(IsTga(head), "TGA");
    case PictureFormat::Tiff:
        return When(StartsWith(head, QByteArrayView("II*\0", 4)) || StartsWith(head, QByteArrayView("MM\0*", 4)),
                    "TIFF");
    case PictureFormat::Pcx:
        return When(IsPcx(head), "PCX");
    case PictureFormat::Png:
        return When(StartsWith(head, "\x89PNG\r\n\x1A\n"), "PNG");
    case PictureFormat::Psd:
        return When(IsPsd(head), "PSD");
    case PictureFormat::Dds:
        return When(IsDds(head), "DDS");
    case PictureFormat::Mng:
        return When(StartsWith(head, "\x8AMNG\r\n\x1A\n"), "MNG");
    case PictureFormat::Jpeg2000:
        return Jpeg2000Coder(head);
    }
    return std::nullopt;
}

std::optional<DetectedFormat> DetectPictureFormat(QStringView fileName, QByteArrayView head) {
    for (const PictureFormat format : kFormats) {
        if (NameMatches(format, fileName)) {
            if (const auto coder = ContentCoder(format, head)) {
                return DetectedFormat{format, *coder};
            }
        }
    }
    for (const PictureFormat format : kFormats) {
        if (const auto coder = ContentCoder(format, head)) {
            return DetectedFormat{format, *coder};
        }
    }
    return std::nullopt;
}

} // namespace photoimport
