/*
 * Reads vCard bytes card by card. After an initial UTF-8 BOM is dropped, the bytes are cut into
 * physical lines at CR LF, CR or LF. Folded lines (leading space or tab) and quoted-printable soft
 * breaks are joined into logical lines. BEGIN:VCARD and END:VCARD markers are tracked by nesting
 * depth, and each property line at depth one is split into group, name, parameters and value
 * offset. Its bytes are copied into the card's text, and at the card's end every property's raw
 * views are pointed into that text. Problems are recorded with line numbers; skip() parses the
 * same way but stores nothing.
 */
#include "VCardParser.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace interchange {
namespace {

// The position of the first ':' outside double quotes: parameter values of version 4.0 may quote one.
qsizetype valueColon(QByteArrayView line) {
    // Each quote toggles the state, so after an unmatched quote no later colon counts and the
    // result is -1.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            return i;
        }
    }
    return -1;
}

bool isQuotedPrintable(QByteArrayView line) {
    // Only the part before the value colon is searched, in any case; a line without a colon is
    // searched whole.
    const qsizetype colon = valueColon(line);
    const QByteArrayView head = colon < 0 ? line : line.first(colon);
    return head.toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

// The first position of `separator` outside double quotes, or -1.
qsizetype indexOutsideQuotes(QByteArrayView text, char separator) {
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            return i;
        }
    }
    return -1;
}

// Splits at `separator` outside double quotes.
QList<QByteArray> splitOutsideQuotes(QByteArrayView text, char separator) {
    // Always gives at least one part: empty text gives one empty part, and "a,\"b,c\"" gives "a"
    // and "\"b,c\"".
    QList<QByteArray> parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            parts.append(text.sliced(start, i - start).toByteArray());
            start = i + 1;
        }
    }
    parts.append(text.sliced(start).toByteArray());
    return parts;
}

QString unquoted(const QByteArray& value) {
    QByteArray text = value.trimmed();
    // Only one pair of enclosing quotes is removed, after trimming; a lone quote stays as it is.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
        text = text.sliced(1, text.size() - 2);
    }
    return QString::fromUtf8(text);
}

// A parameter without a name, as version 2.1 writes them.
QString nameOfBareParameter(const QString& value) {
    // A bare "quoted-printable" becomes ENCODING, a bare "HOME" becomes TYPE.
    static const QStringList encodings{"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"};
    return encodings.contains(value.toUpper()) ? QStringLiteral("ENCODING") : QStringLiteral("TYPE");
}

void addParameter(VCardProperty& property, const QByteArray& text) {
    // The name is cut at the first '=', trimmed and upper-cased; the values are split at commas
    // outside quotes. For example, "type=home,\"a,b\"" gives TYPE with home and a,b.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        const QString value = unquoted(text);
        property.parameters.append({nameOfBareParameter(value), {value}});
        return;
    }
    QStringList values;
    for (const QByteArray& value : splitOutsideQuotes(QByteArrayView(text).sliced(equals + 1), ',')) {
        values.append(unquoted(value));
    }
    property.parameters.append({QString::fromUtf8(text.first(equals).trimmed()).toUpper(), values});
}

// Whether the text is `known` in any case; `known` holds only ASCII letters and punctuation.
bool equalsIgnoringCase(QByteArrayView text, QByteArrayView known) {
    if (text.size() != known.size()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char wanted = known[i];
        const bool letter = (wanted >= 'A' && wanted <= 'Z') || (wanted >= 'a' && wanted <= 'z');
        // OR-ing 0x20 folds case only for letters. A non-letter must match exactly, or '@' would
        // match '`'.
        if (text[i] != wanted && !(letter && (text[i] | 0x20) == (wanted | 0x20))) {
            return false;
        }
    }
    return true;
}

// The name in upper case. The usual names are shared rather than made anew for every line of every card;
// only a name of ASCII letters matches one, so the result is what toUpper gives.
QString upperName(QByteArrayView name) {
    struct Usual {
        QByteArrayView bytes;
        QString name;
    };
    // Built once, on first use.
    static const std::array<Usual, 14> usual{Usual{"VERSION", QStringLiteral("VERSION")},
                                             Usual{"UID", QStringLiteral("UID")},
                                             Usual{"N", QStringLiteral("N")},
                                             Usual{"FN", QStringLiteral("FN")},
                                             Usual{"BDAY", QStringLiteral("BDAY")},
                                             Usual{"ADR", QStringLiteral("ADR")},
                                             Usual{"EMAIL", QStringLiteral("EMAIL")},
                                             Usual{"TEL", QStringLiteral("TEL")},
                                             Usual{"PHOTO", QStringLiteral("PHOTO")},
                                             Usual{"REV", QStringLiteral("REV")},
                                             Usual{"ORG", QStringLiteral("ORG")},
                                             Usual{"NOTE", QStringLiteral("NOTE")},
                                             Usual{"TITLE", QStringLiteral("TITLE")},
                                             Usual{"PRODID", QStringLiteral("PRODID")}};
    for (const Usual& known : usual) {
        if (equalsIgnoringCase(name, known.bytes)) {
            return known.name;
        }
    }
    return QString::fromUtf8(name).toUpper();
}

bool isMarker(QByteArrayView trimmedLine, QByteArrayView marker) {
    return equalsIgnoringCase(trimmedLine, marker);
}

// Where the line starting at `start` ends (at its CR or LF, or the end of the bytes).
qsizetype lineEnd(QByteArrayView bytes, qsizetype start) {
    // The LF is searched for over the whole rest, then a CR only before it, so a CR LF pair ends
    // at its CR and a lone CR also ends a line. From 0 in "AB\r\nC" the LF is at 3, the CR at 2,
    // so the end is 2.
    const char* begin = bytes.data() + start;
    const std::size_t length = static_cast<std::size_t>(bytes.size() - start);
    const void* feed = std::memchr(begin, '\n', length);
    const std::size_t untilFeed = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - begin) : length;
    const void* carriage = std::memchr(begin, '\r', untilFeed);
    const std::size_t until =
        carriage ? static_cast<std::size_t>(static_cast<const char*>(carriage) - begin) : untilFeed;
    return start + static_cast<qsizetype>(until);
}

// A content line split into its qualified name, its parameters and its value; nothing for a line that
// is no property.
struct PropertyParts {
    QByteArrayView group;
    QByteArrayView name;
    QByteArrayView parameters; // after the first ";" of the head; empty without parameters
    qsizetype valueOffset = 0;
};

std::optional<PropertyParts> propertyParts(QByteArrayView line) {
    const qsizetype colon = valueColon(line);
    // No colon, or a colon first with an empty head, is no property.
    if (colon <= 0) {
        return std::nullopt;
    }
    const QByteArrayView head = line.first(colon);
    const qsizetype semicolon = indexOutsideQuotes(head, ';');
    const QByteArrayView qualifiedName = (semicolon < 0 ? head : head.first(semicolon)).trimmed();
    // The group is everything before the last dot: "item1.EMAIL" gives group "item1" and name
    // "EMAIL".
    qsizetype dot = qualifiedName.size() - 1;
    while (dot >= 0 && qualifiedName[dot] != '.') {
        --dot;
    }
    PropertyParts parts;
    parts.group = dot < 0 ? QByteArrayView() : qualifiedName.first(dot);
    parts.name = qualifiedName.sliced(dot + 1);
    // A head such as "item1." has no name and is rejected.
    if (parts.name.isEmpty()) {
        return std::nullopt;
    }
    parts.parameters = semicolon < 0 ? QByteArrayView() : head.sliced(semicolon + 1);
    parts.valueOffset = colon + 1;
    return parts;
}

VCardProperty propertyOf(const PropertyParts& parts, int line) {
    VCardProperty property;
    property.group = parts.group.isEmpty() ? QString() : QString::fromUtf8(parts.group);
    property.name = upperName(parts.name);
    if (!parts.parameters.isEmpty()) {
        for (const QByteArray& parameter : splitOutsideQuotes(parts.parameters, ';')) {
            // Empty pieces, as between ";;", give no parameter.
            if (!parameter.trimmed().isEmpty()) {
                addParameter(property, parameter);
            }
        }
    }
    property.line = line;
    return property;
}

} // namespace

VCardReader::VCardReader(const QByteArray& bytes) : bytes_(bytes) {
    // The three-byte UTF-8 byte order mark.
    if (bytes_.startsWith("\xEF\xBB\xBF")) {
        bytes_ = bytes_.sliced(3);
    }
}

bool VCardReader::peekPhysicalLine(QByteArrayView& bytes) {
    if (position_ >= bytes_.size()) {
        return false;
    }
    // Every line is looked at before it is taken: its end is searched for once.
    if (peekedAt_ != position_) {
        peekedAt_ = position_;
        peekedEnd_ = lineEnd(bytes_, position_);
    }
    bytes = bytes_.sliced(position_, peekedEnd_ - position_);
    return true;
}

bool VCardReader::nextPhysicalLine(QByteArrayView& bytes, int& number) {
    if (!peekPhysicalLine(bytes)) {
        return false;
    }
    position_ += bytes.size();
    // The terminator is skipped: two bytes for CR LF, one for a lone CR or LF, none at the end of
    // the data.
    if (position_ < bytes_.size()) {
        const bool pair = bytes_[position_] == '\r' && position_ + 1 < bytes_.size() && bytes_[position_ + 1] == '\n';
        position_ += pair ? 2 : 1;
    }
    // Every physical line is counted, continuations too, so a logical line's number is that of its
    // first physical line.
    number = ++physicalNumber_;
    return true;
}

// The next logical line into line_: folded lines and quoted-printable soft line breaks joined.
bool VCardReader::nextLine() {
    if (!nextPhysicalLine(line_, lineNumber_)) {
        return false;
    }
    bool joining = false;
    // line_ views bytes_ until the first join, when it is copied into joined_. After each append
    // line_ is pointed at joined_ again, since the append may move its buffer, and the peeked
    // physical line is then taken. chopLast drops the trailing '=' of a soft break.
    const auto join = [&](QByteArrayView more, bool chopLast) {
        if (!joining) {
            joined_.resize(0);
            joined_.append(line_.data(), line_.size());
            joining = true;
        }
        if (chopLast) {
            joined_.chop(1);
        }
        joined_.append(more.data(), more.size());
        line_ = QByteArrayView(joined_);
        int ignored = 0;
        nextPhysicalLine(more, ignored);
    };
    // Asked once per line: a value of megabytes must not be searched again at every soft break.
    std::optional<bool> quotedPrintable;
    QByteArrayView next;
    while (peekPhysicalLine(next)) {
        // A folded line: its first space or tab is dropped and the rest appended.
        if (!next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
            join(next.sliced(1), false);
            continue;
        }
        // A soft break only when the logical line so far ends with '='.
        if (!line_.endsWith('=')) {
            break;
        }
        if (!quotedPrintable) {
            quotedPrintable = isQuotedPrintable(line_);
        }
        if (!*quotedPrintable) {
            break;
        }
        // The next physical line is appended whole, even when empty.
        join(next, true);
    }
    return true;
}

std::optional<VCard> VCardReader::next() {
    VCard card;
    if (!readCard(&card)) {
        return std::nullopt;
    }
    return card;
}

bool VCardReader::nextInto(VCard& card) {
    return readCard(&card);
}

bool VCardReader::skip() {
    // With no card, lines are still read for depth and problems, but nothing is stored.
    return readCard(nullptr);
}

bool VCardReader::readCard(VCard* card) {
    // Once the data is used up, every later call returns false without recording the problems
    // again.
    if (finished_) {
        return false;
    }
    while (nextLine()) {
        const QByteArrayView trimmed = line_.trimmed();
        if (isMarker(trimmed, "BEGIN:VCARD")) {
            // A card inside a card (version 2.1's AGENT) is part of the outer card's value: skipped.
            if (depth_++ == 0) {
                cardLine_ = lineNumber_;
                lineStarts_.clear();
                if (card) {
                    startCard(*card);
                }
            }
        } else if (isMarker(trimmed, "END:VCARD")) {
            if (depth_ == 0) {
                // A stray END is recorded and depth stays at zero.
                problems_.append(
                    {lineNumber_, QStringLiteral("строка %1: конец карточки без её начала").arg(lineNumber_)});
            } else if (--depth_ == 0) {
                anyCard_ = true;
                if (card) {
                    // Remembered, capped at kMostReservedBytes, as the room to reserve for the
                    // next card's text.
                    lastCardBytes_ = std::min(card->text.size(), kMostReservedBytes);
                    pointIntoText(*card);
                }
                return true;
            }
        } else if (depth_ == 1) {
            // Blank lines inside a card are ignored.
            if (!trimmed.isEmpty()) {
                addToCard(card);
            }
        } else if (depth_ == 0 && !trimmed.isEmpty()) {
            // Counted only so that noteEnd reports a file without cards when it held something
            // other than blank lines.
            ++linesOutside_;
        }
    }
    // Reached at the end of the data, where a card left open is reported.
    noteEnd();
    return false;
}

void VCardReader::startCard(VCard& card) {
    card.version.clear();
    card.line = lineNumber_;
    card.properties.clear(); // keeps its room unless a copy shares it
    card.properties.reserve(kUsualProperties);
    card.text.resize(0);
    card.text.reserve(lastCardBytes_); // never less room than it has
}

void VCardReader::addToCard(VCard* card) {
    const std::optional<PropertyParts> parts = propertyParts(line_);
    if (!parts) {
        // Recorded even when skipping, so skip() and next() report the same problems.
        problems_.append(
            {lineNumber_, QStringLiteral("строка %1 не похожа на поле vCard и пропущена").arg(lineNumber_)});
        return;
    }
    if (!card) {
        return;
    }
    VCardProperty property = propertyOf(*parts, lineNumber_);
    if (property.name == QLatin1String("VERSION")) {
        // The value after the colon, trimmed.
        card->version = QString::fromUtf8(line_.sliced(parts->valueOffset).trimmed());
    }
    const qsizetype offset = card->text.size();
    // Offsets rather than views, since the text's buffer may move as it grows. There is one entry
    // per property, in the same order; both lists are cleared at the card's start.
    lineStarts_.push_back({offset, line_.size(), parts->valueOffset});
    // Room for the card was taken at its start: a resize and a copy, not a general insert.
    card->text.resize(offset + line_.size());
    std::memcpy(card->text.data() + offset, line_.data(), static_cast<std::size_t>(line_.size()));
    card->properties.append(std::move(property));
}

// The card's text is whole only now: its buffer moved as it grew.
void VCardReader::pointIntoText(VCard& card) const {
    for (qsizetype i = 0; i < card.properties.size(); ++i) {
        // Relies on lineStarts_ matching card.properties index for index, as addToCard appends to
        // both together.
        const LineStart& start = lineStarts_[static_cast<std::size_t>(i)];
        VCardProperty& property = card.properties[i];
        property.rawLine = QByteArrayView(card.text.constData() + start.offset, start.size);
        property.rawValue = property.rawLine.sliced(start.valueOffset);
    }
}

void VCardReader::noteEnd() {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (depth_ > 0) {
        const int lastLine = std::max(physicalNumber_, 1);
        problems_.append({cardLine_, QStringLiteral("карточка со строки %1 не закончена: файл обрывается "
                                                    "на строке %2")
                                         .arg(cardLine_)
                                         .arg(lastLine)});
    }
    // Only when no card was completed and some non-blank line stood outside cards.
    if (!anyCard_ && linesOutside_ > 0) {
        problems_.append({1, QStringLiteral("в файле нет ни одной карточки vCard")});
    }
}

QStringList VCardProperty::parameter(const QString& parameterName) const {
    // The values of every parameter with that name, in order; names are compared exactly, and
    // stored names are upper case.
    QStringList values;
    for (const auto& [name, list] : parameters) {
        if (name == parameterName) {
            values += list;
        }
    }
    return values;
}

bool VCardProperty::hasParameter(QLatin1String parameterName) const {
    for (const auto& parameter : parameters) {
        if (parameter.first == parameterName) {
            return true;
        }
    }
    return false;
}

bool VCardProperty::hasParameterValue(QLatin1String parameterName, QLatin1String value) const {
    for (const auto& [name, values] : parameters) {
        if (name != parameterName) {
            continue;
        }
        for (const QString& given : values) {
            // Values are compared in any case; the name must match exactly.
            if (given.compare(value, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

const QString* VCardProperty::firstParameter(QLatin1String parameterName) const {
    for (const auto& [name, values] : parameters) {
        if (name == parameterName && !values.isEmpty()) {
            // Points into the property's own parameters, so it holds only while the property is
            // unchanged.
            return &values.first();
        }
    }
    return nullptr;
}

bool VCardProperty::hasType(const QString& type) const {
    for (const auto& [name, values] : parameters) {
        if (name != QLatin1String("TYPE")) {
            continue;
        }
        for (const QString& value : values) {
            if (value.compare(type, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    // Asking for type PREF is also true when the property has a parameter named PREF.
    return hasParameter(QLatin1String("PREF")) && type.compare(QLatin1String("PREF"), Qt::CaseInsensitive) == 0;
}

const VCardProperty* VCard::first(const QString& propertyName) const {
    for (const VCardProperty& property : properties) {
        // An exact comparison, and stored names are upper case.
        if (property.name == propertyName) {
            return &property;
        }
    }
    return nullptr;
}

QList<const VCardProperty*> VCard::all(const QString& propertyName) const {
    QList<const VCardProperty*> found;
    for (const VCardProperty& property : properties) {
        if (property.name == propertyName) {
            found.append(&property);
        }
    }
    return found;
}

ParsedFile parseVCards(const QByteArray& bytes) {
    VCardReader reader(bytes);
    ParsedFile parsed;
    // Each card is moved into the list, leaving nothing in the optional that is dropped.
    while (std::optional<VCard> card = reader.next()) {
        parsed.cards.append(std::move(*card));
    }
    parsed.problems = reader.problems();
    return parsed;
}

} // namespace interchange
