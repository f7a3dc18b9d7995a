#include "VCardWriter.h"

#include "VCardValues.h"

#include <QCryptographicHash>
#include <QUuid>

namespace interchange {
namespace {

constexpr qsizetype kLineOctets = 75;
// Our own namespace for name-based UUIDs, so our UIDs never meet those another program makes.
const QUuid kUidNamespace = QUuid::fromString(QStringLiteral("{6f1c3f5e-4a8e-5b7a-9d3c-2e61c0a9b412}"));

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

QStringList nameParts(const QString& fio) {
    const QStringList words = fio.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString family = words.value(0);
    const QString given = words.value(1);
    const QString additional = words.mid(2).join(QLatin1Char(' '));
    return {escapeText(family), escapeText(given), escapeText(additional), QString(), QString()};
}

QString birthday(const QDate& date, VCardVersion version) {
    return date.toString(version == VCardVersion::V4 ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}

QString revision(const QDateTime& revised, VCardVersion version) {
    const QDateTime utc = revised.toUTC();
    return utc.toString(version == VCardVersion::V4 ? QStringLiteral("yyyyMMdd'T'HHmmss'Z'")
                                                    : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QByteArray photoLine(const QByteArray& jpeg, VCardVersion version) {
    if (version == VCardVersion::V4) {
        return "PHOTO:data:image/jpeg;base64," + jpeg.toBase64();
    }
    return "PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg.toBase64();
}

class CardText {
public:
    void add(const QString& line) { add(line.toUtf8()); }
    void add(const QByteArray& line) { text_ += foldLine(line) + "\r\n"; }
    QByteArray text() const { return text_; }

private:
    QByteArray text_;
};

void addRepeated(CardText& card, const char* property, const QStringList& values) {
    for (const QString& value : values) {
        if (!value.isEmpty()) {
            card.add(QString::fromLatin1(property) + QLatin1Char(':') + escapeText(value));
        }
    }
}

} // namespace

QByteArray foldLine(const QByteArray& line) {
    if (line.size() <= kLineOctets) {
        return line;
    }
    QByteArray folded;
    folded.reserve(line.size() + line.size() / 37 + 3);
    qsizetype start = 0;
    qsizetype room = kLineOctets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        while (end > start + 1 && isContinuationByte(line[end])) {
            --end; // a character's bytes stay on one line
        }
        folded += line.sliced(start, end - start);
        folded += "\r\n ";
        start = end;
        room = kLineOctets - 1; // the leading space counts
    }
    folded += line.sliced(start);
    return folded;
}

QString contactUid(std::int32_t slot, const QString& fio) {
    const QByteArray name = QByteArray::number(slot) + '/' + fio.toUtf8();
    return QUuid::createUuidV5(kUidNamespace, name).toString(QUuid::WithoutBraces);
}

QByteArray writeVCard(const ExportedContact& contact, VCardVersion version, const QDateTime& revised) {
    const store::ContactValues& values = contact.values;
    CardText card;
    card.add(QByteArray("BEGIN:VCARD"));
    card.add(QByteArray(version == VCardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0"));
    card.add(QStringLiteral("UID:") + (contact.uid.isEmpty()
                                           ? QStringLiteral("urn:uuid:") + contactUid(contact.slot, values.fio)
                                           : contact.uid));
    card.add(QStringLiteral("N:") + nameParts(values.fio).join(QLatin1Char(';')));
    card.add(QStringLiteral("FN:") + escapeText(values.fio));
    if (values.dataRojd.isValid()) {
        card.add(QStringLiteral("BDAY:") + birthday(values.dataRojd, version));
    }
    if (!values.adrLines.isEmpty()) {
        card.add(QStringLiteral("ADR:;;") + escapeText(values.adrLines.join(QLatin1Char('\n'))) +
                 QStringLiteral(";;;;"));
    }
    addRepeated(card, "EMAIL", {values.mail1, values.mail2, values.mail3});
    addRepeated(card, "TEL", {values.tel1, values.tel2, values.tel3});
    if (contact.jpeg && !contact.jpeg->isEmpty()) {
        card.add(photoLine(*contact.jpeg, version));
    }
    card.add(QStringLiteral("REV:") + revision(revised, version));
    card.add(QByteArray("END:VCARD"));
    return card.text();
}

} // namespace interchange
