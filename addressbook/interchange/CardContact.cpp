#include "CardContact.h"

#include "ContactRecord.h"
#include "Cp1251.h"
#include "DateCoding.h"
#include "VCardValues.h"

#include <QRegularExpression>

#include <algorithm>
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

// Why a text cannot be stored as it is, or nothing when it can.
std::optional<QString> whyNotStorable(const QString& text, std::size_t capacity) {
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

// Every field of the record is one line: line breaks, tabs and runs of spaces inside a value become one space.
QString cleaned(QString text) {
    return std::move(text).simplified(); // a text of its own is simplified in place
}

// The text of a property, or a note on why it could not be read.
std::optional<QString> readText(const VCardProperty& property, const QString& field, QList<FieldNote>& notes) {
    std::optional<QString> text = valueText(property);
    if (!text) {
        const QStringList charset = property.parameter(QStringLiteral("CHARSET"));
        notes.append({field, charset.isEmpty() ? QStringLiteral("текст не читается")
                                               : QStringLiteral("текст не в кодировке %1").arg(charset.first())});
    }
    return text;
}

// An unescaped comma separates a component's values ("Петрович,Сергеевич"): they become words of the
// name. An escaped one is part of the word.
QString nameFromParts(const QList<QStringList>& components) {
    QStringList words;
    for (int i = 0; i < std::min<qsizetype>(3, components.size()); ++i) {
        const QString word = cleaned(components[i].join(QLatin1Char(' ')));
        if (!word.isEmpty()) {
            words.append(word);
        }
    }
    return words.join(QLatin1Char(' '));
}

// Family, given and additional names in the book's order; the formatted name when N says nothing.
QString cardName(const VCard& card, QList<FieldNote>& notes) {
    if (const VCardProperty* n = card.first(QStringLiteral("N"))) {
        if (const auto text = readText(*n, kNameField, notes)) {
            const QString name = nameFromParts(valueComponents(*text));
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
    const QStringList pref = property.parameter(QStringLiteral("PREF"));
    bool number = false;
    const int rank = pref.isEmpty() ? 0 : pref.first().toInt(&number);
    if (number) {
        return std::clamp(rank, 1, 100);
    }
    return property.hasType(QStringLiteral("PREF")) ? 1 : 101;
}

QList<const VCardProperty*> byPreference(QList<const VCardProperty*> properties) {
    std::stable_sort(properties.begin(), properties.end(),
                     [](const VCardProperty* a, const VCardProperty* b) { return preference(*a) < preference(*b); });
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

// The first three values that can be stored, preferred ones first; the others are named when `notes` is given.
QList<PlacedValue> placed(const VCard& card, const QString& propertyName, const QString& field,
                          QList<FieldNote>* notes) {
    QList<FieldNote> ignored;
    QList<FieldNote>& noted = notes ? *notes : ignored;
    QList<PlacedValue> values;
    for (const VCardProperty* property : byPreference(card.all(propertyName))) {
        const auto text = readText(*property, field, noted);
        if (!text) {
            continue;
        }
        // Only a value that says it is an address ("tel:+7...") loses its scheme; a text value is kept as
        // written, so a phone stored as "tel: 5" comes back from its own export unchanged.
        const bool isUri =
            property->parameter(QStringLiteral("VALUE")).contains(QStringLiteral("uri"), Qt::CaseInsensitive);
        QString unescaped = unescapeText(*text);
        const QString value =
            cleaned(isUri ? withoutScheme(std::move(unescaped), schemeOf(propertyName)) : std::move(unescaped));
        if (value.isEmpty()) {
            continue;
        }
        if (const auto why = whyNotStorable(value, contacts::kShortCapacity)) {
            noted.append({field, QStringLiteral("%1: %2").arg(value.left(60), *why)});
            continue;
        }
        if (values.size() < kPlacesPerKind) {
            values.append({property, value});
        }
    }
    return values;
}

QStringList firstThree(const VCard& card, const QString& propertyName, const QString& field, QList<FieldNote>& notes) {
    QStringList values;
    for (const PlacedValue& value : placed(card, propertyName, field, &notes)) {
        values.append(value.value);
    }
    return values;
}

QStringList addressLines(const QStringList& parts) {
    QStringList lines;
    const auto addLine = [&lines](const QString& line) {
        QString text = cleaned(line);
        if (!text.isEmpty()) {
            lines.append(std::move(text));
        }
    };
    for (const QString& part : parts) {
        // Most parts are one line: nothing to replace or split.
        if (!part.contains(QLatin1Char('\r')) && !part.contains(QLatin1Char('\n'))) {
            addLine(part);
            continue;
        }
        for (const QString& line : QString(part)
                                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                       .split(QLatin1Char('\n'))) {
            addLine(line);
        }
    }
    return lines;
}

// The stored address is its lines each ended by CR LF, the whole trimmed.
qsizetype storedAddressLength(const QStringList& lines) {
    return std::max<qsizetype>(0, lines.join(QStringLiteral("\r\n")).trimmed().size());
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
    const QStringList lines = addressLines(valueParts(*text));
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
    const bool yearOmitted = !bday->parameter(QStringLiteral("X-APPLE-OMIT-YEAR")).isEmpty();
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

bool isWebAddress(const QByteArray& value) {
    const QByteArray lower = value.trimmed().toLower();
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

} // namespace

std::optional<Birthday> parseBirthday(const QString& value, bool yearOmittedMarker) {
    const QString text = value.trimmed().section(QLatin1Char('T'), 0, 0);
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    if (const auto match = full.match(text); match.hasMatch()) {
        const int year = match.captured(1).toInt();
        const int month = match.captured(2).toInt();
        const int day = match.captured(3).toInt();
        if (year == 0 || (yearOmittedMarker && year == 1604)) {
            return dayOfYear(month, day);
        }
        const QDate date(year, month, day);
        if (!date.isValid()) {
            return std::nullopt;
        }
        return Birthday{date, false};
    }
    if (const auto match = noYear.match(text); match.hasMatch()) {
        return dayOfYear(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return std::nullopt;
}

QList<PlacedValue> placedValues(const VCard& card, const QString& propertyName) {
    return placed(card, propertyName, {}, nullptr);
}

const VCardProperty* placedAddress(const VCard& card) {
    const QList<const VCardProperty*> addresses = byPreference(card.all(QStringLiteral("ADR")));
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
    const QStringList mails = firstThree(card, QStringLiteral("EMAIL"), kMailField, contact.notes);
    const QStringList phones = firstThree(card, QStringLiteral("TEL"), kPhoneField, contact.notes);
    contact.values.mail1 = mails.value(0);
    contact.values.mail2 = mails.value(1);
    contact.values.mail3 = mails.value(2);
    contact.values.tel1 = phones.value(0);
    contact.values.tel2 = phones.value(1);
    contact.values.tel3 = phones.value(2);
    contact.values.adrLines = cardAddress(card, contact.notes);
    setBirthday(card, contact);
    setPhoto(card, contact);
    return contact;
}

} // namespace interchange
