#include "VCardParser.h"

#include <QByteArrayView>

#include <array>
#include <optional>

namespace interchange {
namespace {

struct PhysicalLine {
    QByteArrayView bytes;
    int number = 0;
};

QList<PhysicalLine> splitLines(const QByteArray& bytes) {
    QList<PhysicalLine> lines;
    lines.reserve(bytes.count('\n') + 1);
    qsizetype start = 0;
    int number = 1;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            continue;
        }
        lines.append({QByteArrayView(bytes).sliced(start, i - start), number++});
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size) {
        lines.append({QByteArrayView(bytes).sliced(start), number});
    }
    return lines;
}

// The position of the first ':' outside double quotes: parameter values of version 4.0 may quote one.
qsizetype valueColon(QByteArrayView line) {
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
    const qsizetype colon = valueColon(line);
    const QByteArrayView head = colon < 0 ? line : line.first(colon);
    return head.toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

struct LogicalLine {
    QByteArray bytes;
    int number = 0;
};

// Joins folded lines and quoted-printable soft line breaks.
QList<LogicalLine> unfold(const QList<PhysicalLine>& lines) {
    QList<LogicalLine> logical;
    logical.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        LogicalLine line{lines[i].bytes.toByteArray(), lines[i].number};
        // Asked once per line: a value of megabytes must not be searched again at every soft break.
        std::optional<bool> quotedPrintable;
        for (;;) {
            const bool hasNext = i + 1 < lines.size();
            if (hasNext && !lines[i + 1].bytes.isEmpty() &&
                (lines[i + 1].bytes[0] == ' ' || lines[i + 1].bytes[0] == '\t')) {
                line.bytes += lines[++i].bytes.sliced(1);
                continue;
            }
            if (hasNext && line.bytes.endsWith('=') && !quotedPrintable) {
                quotedPrintable = isQuotedPrintable(line.bytes);
            }
            if (hasNext && line.bytes.endsWith('=') && *quotedPrintable) {
                line.bytes.chop(1);
                line.bytes += lines[++i].bytes;
            } else {
                break;
            }
        }
        logical.append(std::move(line));
    }
    return logical;
}

// Splits at `separator` outside double quotes.
QList<QByteArray> splitOutsideQuotes(QByteArrayView text, char separator) {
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
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
        text = text.sliced(1, text.size() - 2);
    }
    return QString::fromUtf8(text);
}

// A parameter without a name, as version 2.1 writes them.
QString nameOfBareParameter(const QString& value) {
    static const QStringList encodings{"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"};
    return encodings.contains(value.toUpper()) ? QStringLiteral("ENCODING") : QStringLiteral("TYPE");
}

void addParameter(VCardProperty& property, const QByteArray& text) {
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

// The name in upper case. The usual names are shared rather than made anew for every line of every card;
// only a name of ASCII letters matches one, so the result is what toUpper gives.
QString upperName(QByteArrayView name) {
    struct Usual {
        QByteArrayView bytes;
        QString name;
    };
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
        if (name.size() == known.bytes.size() && name.compare(known.bytes, Qt::CaseInsensitive) == 0) {
            return known.name;
        }
    }
    return QString::fromUtf8(name).toUpper();
}

bool parseProperty(const LogicalLine& line, VCardProperty& property) {
    const qsizetype colon = valueColon(line.bytes);
    if (colon <= 0) {
        return false;
    }
    const QByteArrayView headBytes = QByteArrayView(line.bytes).first(colon);
    // Most lines have no parameters: their head is the name alone, with nothing to split.
    const QList<QByteArray> head = headBytes.contains(';') ? splitOutsideQuotes(headBytes, ';') : QList<QByteArray>();
    const QByteArrayView qualifiedName = head.isEmpty() ? headBytes.trimmed() : QByteArrayView(head.first()).trimmed();
    const qsizetype dot = qualifiedName.lastIndexOf('.');
    property.group = dot < 0 ? QString() : QString::fromUtf8(qualifiedName.first(dot));
    property.name = upperName(qualifiedName.sliced(dot + 1));
    if (property.name.isEmpty()) {
        return false;
    }
    for (qsizetype i = 1; i < head.size(); ++i) {
        if (!head[i].trimmed().isEmpty()) {
            addParameter(property, head[i]);
        }
    }
    property.rawValue = line.bytes.sliced(colon + 1);
    property.rawLine = line.bytes;
    property.line = line.number;
    return true;
}

bool isMarker(const QByteArray& line, QByteArrayView marker) {
    return QByteArrayView(line).trimmed().compare(marker, Qt::CaseInsensitive) == 0;
}

class CardCollector {
public:
    void take(const LogicalLine& line) {
        if (isMarker(line.bytes, "BEGIN:VCARD")) {
            begin(line);
        } else if (isMarker(line.bytes, "END:VCARD")) {
            end(line);
        } else if (depth_ == 1) {
            addToCard(line);
        } else if (depth_ == 0 && !line.bytes.trimmed().isEmpty()) {
            ++linesOutside_;
        }
    }

    ParsedFile finish(int lastLine) {
        if (depth_ > 0) {
            result_.problems.append({card_.line, QStringLiteral("карточка со строки %1 не закончена: файл обрывается "
                                                                "на строке %2")
                                                     .arg(card_.line)
                                                     .arg(lastLine)});
        }
        if (result_.cards.isEmpty() && linesOutside_ > 0) {
            result_.problems.append({1, QStringLiteral("в файле нет ни одной карточки vCard")});
        }
        return std::move(result_);
    }

private:
    void begin(const LogicalLine& line) {
        // A card inside a card (version 2.1's AGENT) is part of the outer card's value: skipped.
        if (depth_++ == 0) {
            card_ = VCard{};
            card_.line = line.number;
            card_.properties.reserve(kUsualProperties);
        }
    }

    void end(const LogicalLine& line) {
        if (depth_ == 0) {
            result_.problems.append(
                {line.number, QStringLiteral("строка %1: конец карточки без её начала").arg(line.number)});
            return;
        }
        if (--depth_ == 0) {
            result_.cards.append(std::move(card_));
        }
    }

    void addToCard(const LogicalLine& line) {
        if (line.bytes.trimmed().isEmpty()) {
            return;
        }
        VCardProperty property;
        if (!parseProperty(line, property)) {
            result_.problems.append(
                {line.number, QStringLiteral("строка %1 не похожа на поле vCard и пропущена").arg(line.number)});
            return;
        }
        if (property.name == QLatin1String("VERSION")) {
            card_.version = QString::fromUtf8(property.rawValue.trimmed());
        }
        card_.properties.append(std::move(property));
    }

    // Room for what a phone writes for one contact, so a card's list seldom grows.
    static constexpr qsizetype kUsualProperties = 16;

    ParsedFile result_;
    VCard card_;
    int depth_ = 0;
    int linesOutside_ = 0;
};

} // namespace

QStringList VCardProperty::parameter(const QString& parameterName) const {
    QStringList values;
    for (const auto& [name, list] : parameters) {
        if (name == parameterName) {
            values += list;
        }
    }
    return values;
}

bool VCardProperty::hasType(const QString& type) const {
    for (const QString& value : parameter(QStringLiteral("TYPE"))) {
        if (value.compare(type, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return type.compare(QLatin1String("PREF"), Qt::CaseInsensitive) == 0 &&
           !parameter(QStringLiteral("PREF")).isEmpty();
}

const VCardProperty* VCard::first(const QString& propertyName) const {
    for (const VCardProperty& property : properties) {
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
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) {
        text.remove(0, 3);
    }
    const QList<PhysicalLine> lines = splitLines(text);
    CardCollector collector;
    for (const LogicalLine& line : unfold(lines)) {
        collector.take(line);
    }
    return collector.finish(lines.isEmpty() ? 1 : lines.last().number);
}

} // namespace interchange
