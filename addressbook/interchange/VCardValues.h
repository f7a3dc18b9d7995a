#pragma once

#include "VCardParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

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

// A text made a character at a time that can grow no longer than `most`: its room is taken once, so a
// character costs a store and no check for room. Unescaping never lengthens a text.
class TextBuffer {
public:
    explicit TextBuffer(qsizetype most) : text_(most, Qt::Uninitialized), end_(text_.data()) {}

    void append(QChar c) { *end_++ = c; }
    void clear() { end_ = text_.data(); }
    QStringView view() const { return QStringView(text_.constData(), end_); }
    QString take() {
        text_.truncate(end_ - text_.constData());
        return std::move(text_);
    }

private:
    QString text_;
    QChar* end_;
};

// Appends what a backslash followed by `escaped` stands for: "\n" and "\N" a line break, "\," "\;" "\\"
// the character; any other backslash stays.
template <typename Text> void appendUnescaped(Text& text, QChar escaped) {
    if (escaped == QLatin1Char('n') || escaped == QLatin1Char('N')) {
        text.append(QLatin1Char('\n'));
    } else if (escaped == QLatin1Char(',') || escaped == QLatin1Char(';') || escaped == QLatin1Char('\\')) {
        text.append(escaped);
    } else {
        text.append(QLatin1Char('\\'));
        text.append(escaped);
    }
}

// The text with its escapes undone as appendUnescaped does.
QString unescapeText(QStringView text);
// The same for a text of its own, which most often has nothing escaped and then stays as it is.
void unescapeInPlace(QString& text);

// The escaped form a vCard of version 3.0 or 4.0 writes: "\\", "\,", "\;" and line breaks as "\n".
QString escapeText(const QString& text);

// Text in a named character set; nothing for an unknown set or bytes that are not text in it.
std::optional<QString> decodeCharset(QByteArrayView bytes, const QString& charset);

} // namespace interchange
