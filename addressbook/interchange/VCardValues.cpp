#include "VCardValues.h"

#include "Cp1251.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace interchange {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A "=" that starts no hex pair stays as it is: some writers leave one unencoded.
QByteArray decodeQuotedPrintable(QByteArrayView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::optional<QByteArray> decodeBase64(QByteArrayView text) {
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            compact += c;
        }
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// "data:image/jpeg;base64,/9j/..." or a percent-encoded body.
std::optional<QByteArray> decodeDataUrl(QByteArrayView text) {
    const qsizetype comma = text.indexOf(',');
    if (comma < 0) {
        return std::nullopt;
    }
    const QByteArray header = text.first(comma).toByteArray().toLower();
    const QByteArrayView body = text.sliced(comma + 1);
    if (header.endsWith(";base64")) {
        return decodeBase64(body);
    }
    return QByteArray::fromPercentEncoding(body.toByteArray());
}

bool isBase64(const VCardProperty& property) {
    return property.hasParameterValue(QLatin1String("ENCODING"), QLatin1String("B")) ||
           property.hasParameterValue(QLatin1String("ENCODING"), QLatin1String("BASE64"));
}

bool isQuotedPrintable(const VCardProperty& property) {
    return property.hasParameterValue(QLatin1String("ENCODING"), QLatin1String("QUOTED-PRINTABLE"));
}

bool isAscii(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // Mail addresses and phones are mostly ASCII, which is UTF-8 as it stands.
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::optional<QString> decodeWithIcu(QByteArrayView bytes, const QString& charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.toLatin1().constData(), &status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QString text(bytes.size() * 2 + 16, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.truncate(length);
    return text;
}

bool isDataAddress(QByteArrayView value) {
    return value.size() >= 5 && value.first(5).compare("data:", Qt::CaseInsensitive) == 0;
}

// The value without its transfer encoding: the value itself when it has none, else the bytes decoded
// into `decoded`. A "data:" address is only taken apart where a value may be one (a photo): in a text
// it is text ("data: 5-555" as a phone).
std::optional<QByteArrayView> transferDecoded(const VCardProperty& property, bool dataAddress, QByteArray& decoded) {
    const QByteArrayView value = property.rawValue;
    std::optional<QByteArray> bytes;
    if (isQuotedPrintable(property)) {
        bytes = decodeQuotedPrintable(value);
    } else if (isBase64(property)) {
        bytes = decodeBase64(value);
    } else if (dataAddress && isDataAddress(value.trimmed())) {
        bytes = decodeDataUrl(value.trimmed());
    } else {
        return value;
    }
    if (!bytes) {
        return std::nullopt;
    }
    decoded = std::move(*bytes);
    return QByteArrayView(decoded);
}

} // namespace

std::optional<QByteArray> valueBytes(const VCardProperty& property) {
    QByteArray decoded;
    const std::optional<QByteArrayView> bytes = transferDecoded(property, true, decoded);
    if (!bytes) {
        return std::nullopt;
    }
    return decoded.isNull() ? bytes->toByteArray() : decoded;
}

std::optional<QString> decodeCharset(QByteArrayView bytes, const QString& charset) {
    const QString name = charset.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (name == QLatin1String("utf8")) {
        return decodeUtf8(bytes);
    }
    if (name == QLatin1String("windows1251") || name == QLatin1String("cp1251")) {
        return QString::fromStdU16String(
            contacts::fromCp1251(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
    }
    if (bytes.size() > (1 << 28)) {
        return std::nullopt;
    }
    return decodeWithIcu(bytes, charset);
}

std::optional<QString> valueText(const VCardProperty& property) {
    QByteArray decoded;
    const std::optional<QByteArrayView> bytes = transferDecoded(property, false, decoded);
    if (!bytes) {
        return std::nullopt;
    }
    if (const QString* charset = property.firstParameter(QLatin1String("CHARSET"))) {
        return decodeCharset(*bytes, *charset);
    }
    if (std::optional<QString> text = decodeUtf8(*bytes)) {
        return text;
    }
    return decodeCharset(*bytes, QStringLiteral("windows-1251"));
}

void appendUnescaped(QString& text, QChar escaped) {
    if (escaped == QLatin1Char('n') || escaped == QLatin1Char('N')) {
        text += QLatin1Char('\n');
    } else if (escaped == QLatin1Char(',') || escaped == QLatin1Char(';') || escaped == QLatin1Char('\\')) {
        text += escaped;
    } else {
        text += QLatin1Char('\\');
        text += escaped;
    }
}

QString unescapeText(QStringView text) {
    QString result;
    result.reserve(text.size());
    walkEscaped(
        text, [&result](QChar c) { result += c; }, [&result](QChar c) { appendUnescaped(result, c); });
    return result;
}

void unescapeInPlace(QString& text) {
    if (text.contains(QLatin1Char('\\'))) {
        text = unescapeText(text);
    }
}

QStringList valueParts(const QString& text, QChar separator) {
    QStringList parts(1);
    walkEscaped(
        text,
        [&parts, separator](QChar c) {
            if (c == separator) {
                parts.append(QString());
            } else {
                parts.last() += c;
            }
        },
        [&parts](QChar c) { appendUnescaped(parts.last(), c); });
    return parts;
}

QList<QStringList> valueComponents(const QString& text) {
    QList<QStringList> components(1, QStringList(1));
    walkEscaped(
        text,
        [&components](QChar c) {
            if (c == QLatin1Char(';')) {
                components.append(QStringList(1));
            } else if (c == QLatin1Char(',')) {
                components.last().append(QString());
            } else {
                components.last().last() += c;
            }
        },
        [&components](QChar c) { appendUnescaped(components.last().last(), c); });
    return components;
}

QString escapeText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (c == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
        } else if (c == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace interchange
