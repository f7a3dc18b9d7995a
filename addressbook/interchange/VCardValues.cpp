/*
 * Turns a vCard property's raw bytes into usable values in three stages. transferDecoded undoes
 * quoted-printable, base64 or a "data:" address. decodeCharset or valueText then turns the bytes
 * into text: a fast UTF-8 path, contacts::fromCp1251 for windows-1251, and ICU for any other named
 * set. unescapeText, valueParts and valueComponents undo escapes with walkEscaped and
 * appendUnescaped, and escapeText writes them back. valueBytes and valueText pass transferDecoded
 * a buffer of their own, which the returned view may point into, so that buffer must outlive the
 * view.
 */
#include "VCardValues.h"

#include "Cp1251.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace interchange {
namespace {

// Gives -1 for anything but a hex digit, so a caller can check both digits of a pair before it
// decodes either.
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
        // Both digits must exist and be hex: "=C3=A9" gives the bytes C3 A9, while "=4" at the end
        // or "=G1" is copied as written.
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
        // Spaces, tabs and line breaks inside the body are dropped first, because
        // AbortOnBase64DecodingErrors would reject them.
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
    // The header is lower-cased so ";BASE64" matches too; any other header has its body
    // percent-decoded, for example "data:,a%20b" gives "a b".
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

// The next byte of a sequence, 80 to BF, with its six bits added to `code`; false for any other byte.
bool addContinuation(QByteArrayView bytes, qsizetype& at, char32_t& code) {
    // The 0xC0 mask checks for the 10xxxxxx pattern; the bounds check makes a sequence cut off at
    // the end fail rather than read past it.
    if (at >= bytes.size() || (static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) {
        return false;
    }
    code = (code << 6) | (static_cast<unsigned char>(bytes[at++]) & 0x3F);
    return true;
}

// The next character of well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no
// sequence cut short. Nothing for anything else.
std::optional<char32_t> nextCharacter(QByteArrayView bytes, qsizetype& at) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at++]);
    if (lead < 0x80) {
        return lead;
    }
    char32_t code = 0;
    int more = 0;
    char32_t least = 0;
    // C0 and C1 are left out because they could only start overlong forms, and F4 is the highest
    // lead that stays within U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        code = lead & 0x1F;
        more = 1;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        code = lead & 0x0F;
        more = 2;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        code = lead & 0x07;
        more = 3;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < more; ++i) {
        if (!addContinuation(bytes, at, code)) {
            return std::nullopt;
        }
    }
    // `least` rejects overlong forms: E0 80 80 builds code 0, which is below 0x800, so it gives
    // nothing.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return code;
}

// Well-formed UTF-8 decoded in one pass, which for such bytes gives what Qt's decoder gives; nothing for
// anything else, which the decoder then judges. A text never has more characters than bytes.
std::optional<QString> decodeWellFormedUtf8(QByteArrayView bytes) {
    // Sized to the byte count because a sequence never yields more UTF-16 units than it has bytes:
    // four bytes give two surrogates. The unused tail is cut off at the end.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype at = 0; at < bytes.size();) {
        // ASCII and the two-byte forms, Cyrillic among them, without the general path.
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            *out++ = QChar(lead);
            ++at;
            continue;
        }
        // A lead of C2 to DF always gives at least 0x80, so no overlong check is needed here.
        // Example: D0 98 gives (0x10 << 6) | 0x18 = 0x418, "И".
        if (lead >= 0xC2 && lead <= 0xDF && at + 1 < bytes.size() &&
            (static_cast<unsigned char>(bytes[at + 1]) & 0xC0) == 0x80) {
            *out++ = QChar(static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F)));
            at += 2;
            continue;
        }
        // nextCharacter moves `at` itself; if it fails, the whole text is left to Qt's decoder.
        const std::optional<char32_t> code = nextCharacter(bytes, at);
        if (!code) {
            return std::nullopt;
        }
        if (*code > 0xFFFF) {
            *out++ = QChar(QChar::highSurrogate(*code));
            *out++ = QChar(QChar::lowSurrogate(*code));
        } else {
            *out++ = QChar(static_cast<char16_t>(*code));
        }
    }
    text.truncate(out - text.constData());
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // Mail addresses and phones are mostly ASCII, which is UTF-8 as it stands.
    if (isAscii(bytes)) {
        // For ASCII bytes, Latin-1 and UTF-8 decode to the same characters.
        return QString::fromLatin1(bytes);
    }
    // Qt's decoder drops a byte order mark at the start: such a text is left to it.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        if (std::optional<QString> text = decodeWellFormedUtf8(bytes)) {
            return text;
        }
    }
    // Being stateless, the decoder carries no partial sequence over; an error gives nothing, and
    // valueText then tries windows-1251.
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
    // The charset name goes to ICU as written, not normalized; the unique_ptr closes the converter
    // on every return path.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.toLatin1().constData(), &status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The STOP callback turns an unmappable byte into a failing status instead of a substitute
    // character.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Room for two UTF-16 units per byte plus 16; output that does not fit makes ucnv_toUChars
    // report a failure, so nothing is returned.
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
    // Matches "data:" in any case, such as "DATA:".
    return value.size() >= 5 && value.first(5).compare("data:", Qt::CaseInsensitive) == 0;
}

// The value without its transfer encoding: the value itself when it has none, else the bytes decoded
// into `decoded`. A "data:" address is only taken apart where a value may be one (a photo): in a text
// it is text ("data: 5-555" as a phone).
std::optional<QByteArrayView> transferDecoded(const VCardProperty& property, bool dataAddress, QByteArray& decoded) {
    const QByteArrayView value = property.rawValue;
    std::optional<QByteArray> bytes;
    // Most values name no encoding at all: the parameters are not searched three times for one.
    const bool encoded = !property.parameters.isEmpty();
    if (encoded && isQuotedPrintable(property)) {
        bytes = decodeQuotedPrintable(value);
    } else if (encoded && isBase64(property)) {
        bytes = decodeBase64(value);
    } else if (dataAddress && isDataAddress(value.trimmed())) {
        bytes = decodeDataUrl(value.trimmed());
    } else {
        // The returned view points into the card's text and nothing is copied.
        return value;
    }
    if (!bytes) {
        return std::nullopt;
    }
    // The bytes are moved into the caller's buffer, so the returned view stays valid only as long
    // as that buffer does.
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
    // When nothing was decoded into `decoded`, the view into the card's text is copied out so the
    // result owns its bytes.
    return decoded.isNull() ? bytes->toByteArray() : decoded;
}

std::optional<QString> decodeCharset(QByteArrayView bytes, const QString& charset) {
    // The name is normalized so "UTF-8", "utf_8" and "Utf8" all become "utf8", and "Windows-1251"
    // becomes "windows1251".
    const QString name = charset.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (name == QLatin1String("utf8")) {
        return decodeUtf8(bytes);
    }
    if (name == QLatin1String("windows1251") || name == QLatin1String("cp1251")) {
        return QString::fromStdU16String(
            contacts::fromCp1251(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
    }
    // Above 2^28 bytes, the ICU buffer of bytes * 2 + 16 units would no longer fit the int32_t
    // lengths ICU takes.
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
    // A named CHARSET decides the matter: if that set fails, nothing is returned and there is no
    // fallback.
    if (const QString* charset = property.firstParameter(QLatin1String("CHARSET"))) {
        return decodeCharset(*bytes, *charset);
    }
    if (std::optional<QString> text = decodeUtf8(*bytes)) {
        return text;
    }
    // This is the last resort for bytes that are neither ASCII nor valid UTF-8.
    return decodeCharset(*bytes, QStringLiteral("windows-1251"));
}

QString unescapeText(QStringView text) {
    // The buffer gets room for text.size() characters. An unknown escape such as "\x" keeps both
    // characters, so the output never grows past the input.
    TextBuffer result(text.size());
    walkEscaped(
        text, [&result](QChar c) { result.append(c); }, [&result](QChar c) { appendUnescaped(result, c); });
    return result.take();
}

void unescapeInPlace(QString& text) {
    // A text with no backslash is kept as it is, with no new string built.
    if (text.contains(QLatin1Char('\\'))) {
        text = unescapeText(text);
    }
}

QStringList valueParts(const QString& text, QChar separator) {
    // Starting from one empty part, "" gives one part and each separator adds one: "a;;b" gives
    // ["a", "", "b"]. An escaped "\;" stays inside its part.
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
    // "Иванов;Иван;Петрович,Сергеевич;;" gives five components: the third is ["Петрович",
    // "Сергеевич"] and the last two are [""].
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
    // The 8 extra characters are room for a few escapes before the string has to grow.
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (c == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\n");
            // A CR LF pair becomes a single "\n", and a lone CR becomes "\n" as well.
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
