#pragma once

#include "VCardParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace interchange {

// A property's value undone of its transfer encoding: quoted-printable, base64 ("ENCODING=b" or
// "BASE64"), or a "data:" address with its media type and base64 body. Nothing when the encoding is
// broken (a base64 body that does not decode).
std::optional<QByteArray> valueBytes(const VCardProperty& property);

// The value as text: its CHARSET parameter's character set, else UTF-8 when the bytes are UTF-8, else
// windows-1251 (a version 2.1 file of a Russian desktop that names no character set). Nothing when the
// bytes are not text of that character set or the character set is unknown.
std::optional<QString> valueText(const VCardProperty& property);

// A structured value ("N", "ADR") split at its unescaped `separator` with every part unescaped.
QStringList valueParts(const QString& text, QChar separator = QLatin1Char(';'));

// A structured value split at its unescaped ";" into components, and each component at its unescaped
// "," into its values ("N:Иванов;Иван;Петрович,Сергеевич;;"), every value unescaped.
QList<QStringList> valueComponents(const QString& text);

// Goes once through an escaped text value: `character(c)` for each character as it stands (a separator
// here still separates) and `escaped(c)` for each character after a backslash (one that never does).
// A backslash that ends the text stands for itself.
template <typename Character, typename Escaped>
void walkEscaped(QStringView text, Character&& character, Escaped&& escaped) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            escaped(text[++i]);
        } else {
            character(text[i]);
        }
    }
}

// "\n" and "\N" to a line break, "\," "\;" "\\" to the character; any other backslash stays.
QString unescapeText(QStringView text);
// The same for a text of its own, which most often has nothing escaped and then stays as it is.
void unescapeInPlace(QString& text);
// Appends what a backslash followed by `escaped` stands for.
void appendUnescaped(QString& text, QChar escaped);

// The escaped form a vCard of version 3.0 or 4.0 writes: "\\", "\,", "\;" and line breaks as "\n".
QString escapeText(const QString& text);

// Text in a named character set; nothing for an unknown set or bytes that are not text in it.
std::optional<QString> decodeCharset(QByteArrayView bytes, const QString& charset);

} // namespace interchange
