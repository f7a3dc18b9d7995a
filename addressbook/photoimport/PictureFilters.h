#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace photoimport {

// The filter of the picture-open dialog in its classic form: description and pattern list alternate,
// separated by "|".
extern const char16_t* const kPictureFilter;

struct PictureFilter {
    QString description;
    QStringList patterns; // "*.BMP", ...
};

// The entries of the classic filter string, in order.
QList<PictureFilter> parsePictureFilter(const QString& filter);

// The same entries as Qt file dialog name filters: "description (pattern pattern ...)".
QStringList toNameFilters(const QList<PictureFilter>& filters);

} // namespace photoimport
