/*
 * Puts the book's values for a contact onto the server's vCard while keeping everything else as
 * the server wrote it. mergeOntoCard parses the card and maps it as the book would read it; each
 * merge step compares that mapped value with ours and touches CardLines only where they differ.
 * CardLines keeps one raw line per parsed property, in the same order as card.properties, so every
 * property pointer passed to it must point into that same card. When no step changed anything, the
 * server's bytes go back untouched; otherwise text() rebuilds the card with the appended lines at
 * its end.
 */
#include "CardMerge.h"

#include "CardContact.h"
#include "VCardParser.h"
#include "VCardValues.h"
#include "VCardWriter.h"

#include <QList>

#include <utility>

namespace davsync {
namespace {

using interchange::VCard;
using interchange::VCardProperty;

bool isV4(const VCard& card) {
    // Any version other than exactly "4.0" after trimming is written in the 3.0 forms.
    return card.version.trimmed() == QLatin1String("4.0");
}

QByteArray quotedIfNeeded(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    // A parameter value holding ':', ';' or ',' is wrapped in double quotes, so TYPE value
    // "home,work" becomes "\"home,work\"".
    const bool needsQuotes = bytes.contains(':') || bytes.contains(';') || bytes.contains(',');
    return needsQuotes ? '"' + bytes + '"' : bytes;
}

// The property's group, name and parameters for a value we write in plain UTF-8 text: its transfer
// encoding, character set and value type described the old value, not ours.
QByteArray headerFor(const VCardProperty& property) {
    // Keeps group and name: "item1.TEL;ENCODING=QUOTED-PRINTABLE;TYPE=CELL" becomes
    // "item1.TEL;TYPE=CELL".
    QByteArray header = property.group.isEmpty() ? QByteArray() : property.group.toUtf8() + '.';
    header += property.name.toUtf8();
    for (const auto& [name, values] : property.parameters) {
        if (name == QLatin1String("ENCODING") || name == QLatin1String("CHARSET") || name == QLatin1String("VALUE")) {
            continue;
        }
        QList<QByteArray> quoted;
        for (const QString& value : values) {
            quoted.append(quotedIfNeeded(value));
        }
        header += ';' + name.toUtf8() + '=' + quoted.join(',');
    }
    return header;
}

QString nameValue(const QString& fio) {
    // First word goes to the family name, second to the given name and the rest to additional
    // names, with empty prefix and suffix: "Ivanov Ivan Petrovich" gives
    // "Ivanov;Ivan;Petrovich;;". Missing words give empty parts.
    const QStringList words = fio.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList parts{interchange::escapeText(words.value(0)), interchange::escapeText(words.value(1)),
                            interchange::escapeText(words.mid(2).join(QLatin1Char(' '))), QString(), QString()};
    return parts.join(QLatin1Char(';'));
}

QString birthdayValue(const QDate& date, bool v4) {
    // 5 March 1990 is written "19900305" for 4.0 and "1990-03-05" for 3.0.
    return date.toString(v4 ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}

QString addressValue(const QStringList& lines) {
    // All lines go escaped into the street component, the third of seven; the two leading and four
    // trailing semicolons leave the other components empty.
    return QStringLiteral(";;") + interchange::escapeText(lines.join(QLatin1Char('\n'))) + QStringLiteral(";;;;");
}

QByteArray photoLine(const QByteArray& jpeg, bool v4) {
    // The whole line is new, so a group or parameters on the replaced PHOTO line are dropped.
    return v4 ? "PHOTO:data:image/jpeg;base64," + jpeg.toBase64() : "PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg.toBase64();
}

// Keeps order but closes gaps: an empty mail1 with a set mail2 yields one value.
QStringList nonEmpty(const QStringList& values) {
    QStringList kept;
    for (const QString& value : values) {
        if (!value.isEmpty()) {
            kept.append(value);
        }
    }
    return kept;
}

// The card's content lines, each kept, replaced or removed, and the lines added at its end.
class CardLines {
public:
    // Lines start as the parser's raw text; text() adds BEGIN and END itself.
    explicit CardLines(const VCard& card) : card_(card) {
        for (const VCardProperty& property : card.properties) {
            lines_.append(property.rawLine.toByteArray());
        }
    }

    void replace(const VCardProperty* property, const QString& value) {
        // Values are written as given, so callers pass them already escaped.
        lines_[indexOf(property)] = headerFor(*property) + ':' + value.toUtf8();
        changed_ = true;
    }
    void replaceLine(const VCardProperty* property, const QByteArray& line) {
        lines_[indexOf(property)] = line;
        changed_ = true;
    }
    void remove(const VCardProperty* property) {
        // Reset rather than erased, so the indexes of the other lines still match their
        // properties.
        lines_[indexOf(property)].reset();
        changed_ = true;
    }
    void append(const QByteArray& line) {
        added_.append(line);
        changed_ = true;
    }
    void append(const char* name, const QString& value) { append(QByteArray(name) + ':' + value.toUtf8()); }

    bool changed() const { return changed_; }

    QByteArray text() const {
        QByteArray text = "BEGIN:VCARD\r\n";
        for (const std::optional<QByteArray>& line : lines_) {
            if (line) {
                text += interchange::foldLine(*line) + "\r\n";
            }
        }
        for (const QByteArray& line : added_) {
            text += interchange::foldLine(line) + "\r\n";
        }
        return text + "END:VCARD\r\n";
    }

private:
    // The index is the property's offset in card_.properties, valid only for a pointer into that
    // list.
    qsizetype indexOf(const VCardProperty* property) const { return property - card_.properties.data(); }

    const VCard& card_;
    QList<std::optional<QByteArray>> lines_;
    QList<QByteArray> added_;
    bool changed_ = false;
};

void mergeName(const VCard& card, const QString& mapped, const QString& ours, CardLines& lines) {
    // An unchanged name leaves N and FN exactly as the server spelled them.
    if (mapped == ours) {
        return;
    }
    const VCardProperty* n = card.first(QStringLiteral("N"));
    const VCardProperty* fn = card.first(QStringLiteral("FN"));
    // N and FN are rewritten together, so both carry our name even when only one was present.
    n ? lines.replace(n, nameValue(ours)) : lines.append("N", nameValue(ours));
    fn ? lines.replace(fn, interchange::escapeText(ours)) : lines.append("FN", interchange::escapeText(ours));
}

void mergeBirthday(const VCard& card, const QDate& mapped, const QDate& ours, CardLines& lines) {
    if (mapped == ours) {
        return;
    }
    const VCardProperty* bday = card.first(QStringLiteral("BDAY"));
    if (!ours.isValid()) {
        lines.remove(bday); // mapped to a date, so it is there
        return;
    }
    // The date form follows the card's own version.
    const QString value = birthdayValue(ours, isV4(card));
    if (bday) {
        // Its parameters (a year left out, a calendar) described the old date.
        const QByteArray group = bday->group.isEmpty() ? QByteArray() : bday->group.toUtf8() + '.';
        lines.replaceLine(bday, group + "BDAY:" + value.toUtf8());
    } else {
        lines.append("BDAY", value);
    }
}

void mergeAddress(const VCard& card, const QStringList& mapped, const QStringList& ours, CardLines& lines) {
    if (mapped == ours) {
        return;
    }
    const VCardProperty* address = interchange::placedAddress(card);
    // An empty address drops the ADR line; the mapped address differs, so that line exists.
    if (ours.isEmpty()) {
        lines.remove(address);
    } else if (address) {
        lines.replace(address, addressValue(ours));
    } else {
        lines.append("ADR", addressValue(ours));
    }
}

// E-mails or phones: a property whose value we still have stays as written, whatever its place; the
// others take our new values in turn, keeping their parameters (TYPE=CELL); the rest go or are added.
void mergePlaces(const VCard& card, const char* name, const QStringList& ours, CardLines& lines) {
    const QList<interchange::PlacedValue> placed = interchange::placedValues(card, QString::fromLatin1(name));
    QStringList placedValues;
    for (const interchange::PlacedValue& value : placed) {
        placedValues.append(value.value);
    }
    // The same values in the same order leave every line untouched.
    if (placedValues == ours) {
        return;
    }
    // Each card value claims the first unclaimed equal value of ours. Card TEL A, B, C against
    // ours B, D: B claims ours[0], A and C are freed; then D replaces A, keeping A's parameters,
    // and C is removed.
    QList<bool> taken(ours.size(), false);
    QList<const VCardProperty*> freed;
    for (const interchange::PlacedValue& value : placed) {
        const qsizetype at = [&] {
            for (qsizetype i = 0; i < ours.size(); ++i) {
                if (!taken[i] && ours[i] == value.value) {
                    return i;
                }
            }
            return qsizetype{-1};
        }();
        if (at < 0) {
            freed.append(value.property);
        } else {
            taken[at] = true;
        }
    }
    qsizetype next = 0;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        if (taken[i]) {
            continue;
        }
        const QString value = interchange::escapeText(ours[i]);
        // A value replacing a freed line keeps that line's parameters; an appended one has none.
        next < freed.size() ? lines.replace(freed[next++], value) : lines.append(name, value);
    }
    for (; next < freed.size(); ++next) {
        lines.remove(freed[next]);
    }
}

void mergePhoto(const VCard& card, const OurContact& ours, CardLines& lines) {
    if (!ours.photoChanged) {
        return;
    }
    const QList<const VCardProperty*> photos = card.all(QStringLiteral("PHOTO"));
    // An empty JPEG counts as no photo, so every PHOTO line is removed.
    const bool withPhoto = ours.jpeg && !ours.jpeg->isEmpty();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        // Only the first PHOTO line survives, rewritten; any further ones are removed.
        if (i == 0 && withPhoto) {
            lines.replaceLine(photos[i], photoLine(*ours.jpeg, isV4(card)));
        } else {
            lines.remove(photos[i]);
        }
    }
    if (photos.isEmpty() && withPhoto) {
        lines.append(photoLine(*ours.jpeg, isV4(card)));
    }
}

} // namespace

std::optional<MergedCard> mergeOntoCard(const QByteArray& serverCard, const OurContact& ours) {
    const interchange::ParsedFile parsed = interchange::parseVCards(serverCard);
    if (parsed.cards.isEmpty()) {
        return std::nullopt;
    }
    const VCard& card = parsed.cards.first();
    // What the book would read from this card, so a value written differently but read the same is
    // not rewritten.
    const interchange::CardContact mapped = interchange::contactFromCard(card);
    const store::ContactValues& values = ours.values;
    CardLines lines(card);
    mergeName(card, mapped.values.fio, values.fio, lines);
    mergeBirthday(card, mapped.values.dataRojd, values.dataRojd, lines);
    mergeAddress(card, mapped.values.adrLines, values.adrLines, lines);
    mergePlaces(card, "EMAIL", nonEmpty({values.mail1, values.mail2, values.mail3}), lines);
    mergePlaces(card, "TEL", nonEmpty({values.tel1, values.tel2, values.tel3}), lines);
    mergePhoto(card, ours, lines);
    if (!lines.changed()) {
        // Unchanged cards keep the server's exact bytes, not a rebuilt text.
        return MergedCard{serverCard, false};
    }
    return MergedCard{lines.text(), true};
}

QByteArray newCard(const OurContact& ours, const QString& uid, const QDateTime& revised) {
    const interchange::ExportedContact contact{0, ours.values, ours.jpeg, uid};
    return interchange::writeVCard(contact, interchange::VCardVersion::V3, revised);
}

} // namespace davsync
