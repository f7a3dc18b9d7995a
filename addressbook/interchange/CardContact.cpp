#include "CardContact.h"

#include "ContactRecord.h"
#include "Cp1251.h"
#include "DateCoding.h"
#include "VCardValues.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace interchange {
namespace {

const QString kNameField = QStringLiteral("ФИО");
const QString kPhoneField = QStringLiteral("Телефон");
const QString kMailField = QStringLiteral("Адрес электронной почты");
const QString kAddressField = QStringLiteral("Почтовый адрес");
const QString kBirthdayField = QStringLiteral("Дата рождения");
const QString kPhotoField = QStringLiteral("Фотография");
constexpr int kPlacesPerKind = 3;

// Whether every character is printable ASCII or a Russian letter: what nearly every value holds, and
// what the code page always has.
bool isPlainText(QStringView text) {
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!((code >= u' ' && code < 0x7F) || (code >= 0x0410 && code <= 0x044F))) {
            return false;
        }
    }
    return true;
}

// Why a text cannot be stored as it is, or nothing when it can.
std::optional<QString> whyNotStorable(const QString& text, std::size_t capacity) {
    if (isPlainText(text)) {
        return static_cast<std::size_t>(text.size()) > capacity
                   ? std::optional<QString>(QStringLiteral("длиннее %1 знаков").arg(capacity))
                   : std::nullopt;
    }
    // Control characters fit the code page but no field shows them, and a card could not carry them back.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return QStringLiteral("управляющий знак с кодом %1 нельзя сохранить").arg(c.unicode());
        }
    }
    // Looked at where the text is: a copy for every field of every card would cost more than the look.
    const std::u16string_view characters(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size()));
    if (const auto position = contacts::firstNonCp1251(characters)) {
        const auto at = static_cast<qsizetype>(*position);
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size();
        return QStringLiteral("знак «%1» нельзя сохранить").arg(text.mid(at, pair ? 2 : 1));
    }
    if (static_cast<std::size_t>(text.size()) > capacity) {
        return QStringLiteral("длиннее %1 знаков").arg(capacity);
    }
    return std::nullopt;
}

// Whether simplified() would give the text back unchanged: words held apart by single spaces, nothing
// else that is white space. Most values of a card are like that, and a look costs less than the copy.
bool isSimplified(QStringView text) {
    bool afterSpace = true; // so that a space first is caught
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Printable ASCII and Cyrillic are never white space: only the rest needs the character tables.
        const bool plain = (code > u' ' && code < 0x7F) || (code >= 0x0400 && code <= 0x04FF);
        if (code == u' ') {
            if (afterSpace) {
                return false;
            }
            afterSpace = true;
        } else if (!plain && c.isSpace()) {
            return false;
        } else {
            afterSpace = false;
        }
    }
    return !afterSpace || text.isEmpty();
}

// Every field of the record is one line: line breaks, tabs and runs of spaces inside a value become one space.
QString cleaned(QString text) {
    if (isSimplified(text)) {
        return text;
    }
    return std::move(text).simplified(); // a text of its own is simplified in place
}

QString cleaned(QStringView text) {
    return isSimplified(text) ? text.toString() : text.toString().simplified();
}

// The text of a property, or a note on why it could not be read.
std::optional<QString> readText(const VCardProperty& property, const QString& field, QList<FieldNote>& notes) {
    std::optional<QString> text = valueText(property);
    if (!text) {
        const QString* charset = property.firstParameter(QLatin1String("CHARSET"));
        notes.append({field, charset ? QStringLiteral("текст не в кодировке %1").arg(*charset)
                                     : QStringLiteral("текст не читается")});
    }
    return text;
}

// The family, given and additional names of an N value, unescaped, in one line. An unescaped comma
// separates a component's values ("Петрович,Сергеевич"): they become words of the name, as the
// components do; an escaped one is part of the word.
QString nameFromComponents(QStringView text) {
    TextBuffer name(text.size());
    int component = 0;
    walkEscaped(
        text,
        [&name, &component](QChar c) {
            if (c == QLatin1Char(';')) {
                if (++component < 3) {
                    name.append(QLatin1Char(' '));
                }
            } else if (component < 3) {
                name.append(c == QLatin1Char(',') ? QLatin1Char(' ') : c);
            }
        },
        [&name, &component](QChar c) {
            if (component < 3) {
                appendUnescaped(name, c);
            }
        });
    return cleaned(name.take());
}

// Family, given and additional names in the book's order; the formatted name when N says nothing.
QString cardName(const VCard& card, QList<FieldNote>& notes) {
    if (const VCardProperty* n = card.first(QStringLiteral("N"))) {
        if (const auto text = readText(*n, kNameField, notes)) {
            const QString name = nameFromComponents(*text);
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    if (const VCardProperty* fn = card.first(QStringLiteral("FN"))) {
        if (const auto text = readText(*fn, kNameField, notes)) {
            return cleaned(unescapeText(*text));
        }
    }
    return {};
}

// Lower comes first: PREF=1 of version 4.0, then TYPE=PREF of the earlier ones, then the rest.
int preference(const VCardProperty& property) {
    const QString* pref = property.firstParameter(QLatin1String("PREF"));
    bool number = false;
    const int rank = pref ? pref->toInt(&number) : 0;
    if (number) {
        return std::clamp(rank, 1, 100);
    }
    return property.hasType(QStringLiteral("PREF")) ? 1 : 101;
}

// The properties of that name, preferred ones first and otherwise in the card's order.
QVarLengthArray<const VCardProperty*, 8> byPreference(const VCard& card, const QString& propertyName) {
    QVarLengthArray<std::pair<int, const VCardProperty*>, 8> ranked;
    for (const VCardProperty& property : card.properties) {
        if (property.name == propertyName) {
            ranked.append({preference(property), &property});
        }
    }
    // A card has a few of a kind: sorting by insertion keeps equals in order without a buffer.
    for (qsizetype i = 1; i < ranked.size(); ++i) {
        for (qsizetype j = i; j > 0 && ranked[j - 1].first > ranked[j].first; --j) {
            std::swap(ranked[j - 1], ranked[j]);
        }
    }
    QVarLengthArray<const VCardProperty*, 8> properties;
    for (const auto& [rank, property] : ranked) {
        properties.append(property);
    }
    return properties;
}

QString withoutScheme(QString text, const QString& scheme) {
    if (text.startsWith(scheme, Qt::CaseInsensitive)) {
        text.remove(0, scheme.size());
    }
    return text;
}

QString schemeOf(const QString& propertyName) {
    return propertyName == QLatin1String("EMAIL") ? QStringLiteral("mailto:") : QStringLiteral("tel:");
}

// The first three values that can be stored, preferred ones first, each handed to `place`; the others
// are named in `notes`.
template <typename Place>
void placeValues(const VCard& card, const QString& propertyName, const QString& field, QList<FieldNote>& notes,
                 Place place) {
    int placedCount = 0;
    for (const VCardProperty* property : byPreference(card, propertyName)) {
        std::optional<QString> text = readText(*property, field, notes);
        if (!text) {
            continue;
        }
        // Only a value that says it is an address ("tel:+7...") loses its scheme; a text value is kept as
        // written, so a phone stored as "tel: 5" comes back from its own export unchanged.
        unescapeInPlace(*text);
        QString value = cleaned(property->hasParameterValue(QLatin1String("VALUE"), QLatin1String("uri"))
                                    ? withoutScheme(std::move(*text), schemeOf(propertyName))
                                    : std::move(*text));
        if (value.isEmpty()) {
            continue;
        }
        if (const auto why = whyNotStorable(value, contacts::kShortCapacity)) {
            notes.append({field, QStringLiteral("%1: %2").arg(value.left(60), *why)});
            continue;
        }
        if (placedCount < kPlacesPerKind) {
            place(placedCount++, property, std::move(value));
        }
    }
}

void setThree(const VCard& card, const QString& propertyName, const QString& field, QList<FieldNote>& notes,
              const std::array<QString*, kPlacesPerKind>& places) {
    placeValues(card, propertyName, field, notes,
                [&places](int index, const VCardProperty*, QString&& value) { *places[index] = std::move(value); });
}

// Splits an address component at its line breaks (CR LF, CR or LF: an empty line between two is
// dropped anyway) into simplified lines, leaving out the empty ones.
void appendLines(QStringList& lines, QStringView part) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= part.size(); ++i) {
        if (i < part.size() && part[i] != QLatin1Char('\r') && part[i] != QLatin1Char('\n')) {
            continue;
        }
        QString line = cleaned(part.sliced(start, i - start));
        if (!line.isEmpty()) {
            lines.append(std::move(line));
        }
        start = i + 1;
    }
}

// The lines of an ADR value: its components unescaped, one after another, each split at its line breaks.
QStringList addressLines(QStringView value) {
    QStringList lines;
    TextBuffer part(value.size());
    walkEscaped(
        value,
        [&lines, &part](QChar c) {
            if (c == QLatin1Char(';')) {
                appendLines(lines, part.view());
                part.clear();
            } else {
                part.append(c);
            }
        },
        [&part](QChar c) { appendUnescaped(part, c); });
    appendLines(lines, part.view());
    return lines;
}

// The stored address is its lines joined by CR LF; each line is simplified and not empty, so the
// whole has nothing to trim.
qsizetype storedAddressLength(const QStringList& lines) {
    qsizetype length = 0;
    for (const QString& line : lines) {
        length += line.size();
    }
    return lines.isEmpty() ? 0 : length + 2 * (lines.size() - 1);
}

QStringList cardAddress(const VCard& card, QList<FieldNote>& notes) {
    const VCardProperty* address = placedAddress(card);
    if (!address) {
        return {};
    }
    const auto text = readText(*address, kAddressField, notes);
    if (!text) {
        return {};
    }
    const QStringList lines = addressLines(*text);
    if (const auto why = whyNotStorable(lines.join(QString()), SIZE_MAX)) {
        notes.append({kAddressField, *why});
        return {};
    }
    if (storedAddressLength(lines) > static_cast<qsizetype>(contacts::kAdrCapacity)) {
        notes.append({kAddressField, QStringLiteral("длиннее %1 знаков").arg(contacts::kAdrCapacity)});
        return {};
    }
    return lines;
}

void setBirthday(const VCard& card, CardContact& contact) {
    const VCardProperty* bday = card.first(QStringLiteral("BDAY"));
    if (!bday) {
        return;
    }
    const auto text = readText(*bday, kBirthdayField, contact.notes);
    if (!text) {
        return;
    }
    const bool yearOmitted = bday->hasParameter(QLatin1String("X-APPLE-OMIT-YEAR"));
    const std::optional<Birthday> birthday = parseBirthday(*text, yearOmitted);
    if (!birthday) {
        contact.notes.append({kBirthdayField, QStringLiteral("«%1» не дата").arg(text->trimmed().left(40))});
    } else if (birthday->withoutYear) {
        contact.notes.append({kBirthdayField, QStringLiteral("без года: контакт сохранён без даты")});
    } else if (birthday->date < store::firstShownDate()) {
        contact.notes.append({kBirthdayField, QStringLiteral("«%1» раньше 100 года").arg(text->trimmed())});
    } else {
        contact.values.dataRojd = birthday->date;
    }
}

bool isWebAddress(QByteArrayView value) {
    const QByteArray lower = value.trimmed().toByteArray().toLower();
    return lower.startsWith("http:") || lower.startsWith("https:") || lower.startsWith("ftp:") ||
           lower.startsWith("file:") || lower.startsWith("cid:");
}

void setPhoto(const VCard& card, CardContact& contact) {
    const VCardProperty* photo = card.first(QStringLiteral("PHOTO"));
    if (!photo || photo->rawValue.trimmed().isEmpty()) {
        return;
    }
    if (isWebAddress(photo->rawValue)) {
        contact.notes.append({kPhotoField, QStringLiteral("дана только адресом в сети и не загружается")});
        return;
    }
    std::optional<QByteArray> bytes = valueBytes(*photo);
    if (!bytes || bytes->isEmpty()) {
        contact.notes.append({kPhotoField, QStringLiteral("повреждена: не раскодировать")});
        return;
    }
    contact.photo = std::move(*bytes);
}

// A month and day without a year; 2000 is a leap year, so 29 February is one of them.
std::optional<Birthday> dayOfYear(int month, int day) {
    if (!QDate(2000, month, day).isValid()) {
        return std::nullopt;
    }
    return Birthday{{}, true};
}

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    bool noYear = false; // "--0615"
};

// The ASCII digits at [from, from + count) as a number, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    if (from + count > text.size()) {
        return -1;
    }
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        number = number * 10 + (c - u'0');
    }
    return number;
}

// The usual spellings in ASCII digits, read without the pattern: "19850615", "1985-06-15", "--0615",
// "--06-15" and their mixes of dashes. Nothing for anything else, which the pattern then decides on.
std::optional<DateParts> plainDateParts(QStringView text) {
    const auto dashAt = [&text](qsizetype at) { return at < text.size() && text[at] == QLatin1Char('-'); };
    DateParts parts;
    qsizetype at = 0;
    if (text.startsWith(QLatin1String("--"))) {
        parts.noYear = true;
        at = 2;
    } else {
        parts.year = digitsAt(text, 0, 4);
        at = dashAt(4) ? 5 : 4;
    }
    parts.month = digitsAt(text, at, 2);
    at += dashAt(at + 2) ? 3 : 2;
    parts.day = digitsAt(text, at, 2);
    if (parts.year < 0 || parts.month < 0 || parts.day < 0 || at + 2 != text.size()) {
        return std::nullopt;
    }
    return parts;
}

std::optional<Birthday> birthdayOf(const DateParts& parts, bool yearOmittedMarker) {
    if (parts.noYear || parts.year == 0 || (yearOmittedMarker && parts.year == 1604)) {
        return dayOfYear(parts.month, parts.day);
    }
    const QDate date(parts.year, parts.month, parts.day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return Birthday{date, false};
}

} // namespace

std::optional<Birthday> parseBirthday(const QString& value, bool yearOmittedMarker) {
    const QStringView trimmed = QStringView(value).trimmed();
    const qsizetype time = trimmed.indexOf(QLatin1Char('T'));
    const QStringView text = time < 0 ? trimmed : trimmed.first(time);
    if (const std::optional<DateParts> parts = plainDateParts(text)) {
        return birthdayOf(*parts, yearOmittedMarker);
    }
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    const QString unusual = text.toString();
    if (const auto match = full.match(unusual); match.hasMatch()) {
        return birthdayOf({match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), false},
                          yearOmittedMarker);
    }
    if (const auto match = noYear.match(unusual); match.hasMatch()) {
        return birthdayOf({0, match.captured(1).toInt(), match.captured(2).toInt(), true}, yearOmittedMarker);
    }
    return std::nullopt;
}

QList<PlacedValue> placedValues(const VCard& card, const QString& propertyName) {
    QList<FieldNote> ignored;
    QList<PlacedValue> values;
    placeValues(card, propertyName, {}, ignored, [&values](int, const VCardProperty* property, QString&& value) {
        values.append({property, std::move(value)});
    });
    return values;
}

const VCardProperty* placedAddress(const VCard& card) {
    const auto addresses = byPreference(card, QStringLiteral("ADR"));
    return addresses.isEmpty() ? nullptr : addresses.first();
}

CardContact contactFromCard(const VCard& card) {
    CardContact contact;
    contact.name = cardName(card, contact.notes);
    if (contact.name.isEmpty()) {
        contact.skipped = true;
        contact.notes.append({kNameField, QStringLiteral("в карточке нет имени")});
        return contact;
    }
    if (const auto why = whyNotStorable(contact.name, contacts::kFioCapacity)) {
        contact.skipped = true;
        contact.notes.append({kNameField, *why});
        return contact;
    }
    contact.values.fio = contact.name;
    store::ContactValues& values = contact.values;
    setThree(card, QStringLiteral("EMAIL"), kMailField, contact.notes, {&values.mail1, &values.mail2, &values.mail3});
    setThree(card, QStringLiteral("TEL"), kPhoneField, contact.notes, {&values.tel1, &values.tel2, &values.tel3});
    contact.values.adrLines = cardAddress(card, contact.notes);
    setBirthday(card, contact);
    setPhoto(card, contact);
    return contact;
}

} // namespace interchange
