/*
 * Holds the classic "|"-separated filter of the picture-open dialog and turns it into Qt name
 * filters: parsePictureFilter splits the string into description and pattern pairs, and
 * toNameFilters formats each pair.
 */
#include "PictureFilters.h"

namespace photoimport {

const char16_t* const kPictureFilter =
    u"Все поддерживаемые файлы|*.BMP; *.JPG; *.JPEG; *.JFIF; *.JPE; *.JIF; *.GIF; *.TGA; *.TIF; *.TIFF; *.PCX; "
    u"*.PNG; *.PSD; *.PDD; *.JP2; *.J2K; *.J2C; *.JPX; *.JPC;  *.MNG; *.DDS;|Файлы BMP|*.BMP;|Файлы JPG, "
    u"JPEG|*.JPG; *.JPEG; *.JFIF; *.JPE; *.JIF;|Файлы GIF|*.GIF;|Файлы TGA|*.TGA;|Файлы TIF, TIFF|*.TIF; "
    u"*.TIFF;|Файлы PCX|*.PCX;|Файлы PNG|*.PNG;|Файлы PSD, PDD|*.PSD; *.PDD;|Файлы DDS|*.DDS;|Файлы MNG|*.MNG;"
    u"|Файлы JPEG2000|*.JP2; *.J2K; *.J2C; *.JPX; *.JPC;";

QList<PictureFilter> parsePictureFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<PictureFilter> entries;
    // The loop steps over pairs, so a trailing description without a pattern list is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        PictureFilter entry{parts[i], {}};
        // Empty and blank pieces are skipped, so the doubled space before *.MNG and each closing
        // ";" leave no empty pattern.
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty()) {
                entry.patterns.append(pattern.trimmed());
            }
        }
        entries.append(entry);
    }
    return entries;
}

QStringList toNameFilters(const QList<PictureFilter>& filters) {
    QStringList nameFilters;
    for (const PictureFilter& filter : filters) {
        nameFilters.append(filter.description + QStringLiteral(" (") + filter.patterns.join(u' ') + u')');
    }
    return nameFilters;
}

} // namespace photoimport
