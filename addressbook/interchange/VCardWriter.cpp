#include "VCardWriter.h"

#include "VCardValues.h"

#include <QCryptographicHash>
#include <QUuid>

#include <initializer_list>

namespace interchange {
namespace {

constexpr qsizetype kLineOctets = 75;
// Our own namespace for name-based UUIDs, so our UIDs never meet those another program makes.
const QUuid kUidNamespace = QUuid::fromString(QStringLiteral("{6f1c3f5e-4a8e-5b7a-9d3c-2e61c0a9b412}"));

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The value's text in UTF-8 with the vCard escapes. The characters escaped are ASCII, so escaping the
// UTF-8 bytes is escaping the text.
void appendEscaped(QByteArray& out, QStringView text) {
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
}

void appendNumber(QByteArray& out, int value, int width) {
    out += QByteArray::number(value).rightJustified(width, '0');
}

// Written digit by digit: a date format goes through the locale's machinery, which an export of a whole
// book would pay for at every card.
void appendDate(QByteArray& out, const QDate& date, VCardVersion version) {
    const char* separator = version == VCardVersion::V4 ? "" : "-";
    appendNumber(out, date.year(), 4);
    out += separator;
    appendNumber(out, date.month(), 2);
    out += separator;
    appendNumber(out, date.day(), 2);
}

void appendRevision(QByteArray& out, const QDateTime& revised, VCardVersion version) {
    const QDateTime utc = revised.toUTC();
    const char* separator = version == VCardVersion::V4 ? "" : ":";
    appendDate(out, utc.date(), version);
    out += 'T';
    appendNumber(out, utc.time().hour(), 2);
    out += separator;
    appendNumber(out, utc.time().minute(), 2);
    out += separator;
    appendNumber(out, utc.time().second(), 2);
    out += 'Z';
}

// The card's lines, each built in one reused buffer and folded when longer than a line may be.
class CardText {
public:
    CardText() { text_.reserve(1024); }

    QByteArray& start(const char* name) {
        line_.clear();
        line_ += name;
        return line_;
    }
    void end() {
        if (line_.size() <= kLineOctets) {
            text_ += line_;
        } else {
            text_ += foldLine(line_);
        }
        text_ += "\r\n";
    }
    void add(const char* name, QStringView value) {
        appendEscaped(start(name), value);
        end();
    }
    QByteArray text() const { return text_; }

private:
    QByteArray line_;
    QByteArray text_;
};

void addName(CardText& card, const QString& fio) {
    const QStringList words = fio.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QByteArray& line = card.start("N:");
    appendEscaped(line, words.value(0)); // family
    line += ';';
    appendEscaped(line, words.value(1)); // given
    line += ';';
    appendEscaped(line, words.mid(2).join(QLatin1Char(' '))); // additional
    line += ";;";
    card.end();
}

void addRepeated(CardText& card, const char* property, std::initializer_list<const QString*> values) {
    for (const QString* value : values) {
        if (!value->isEmpty()) {
            card.add(property, *value);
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
    card.start("BEGIN:VCARD");
    card.end();
    card.start(version == VCardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0");
    card.end();
    card.start("UID:urn:uuid:") += contactUid(contact.slot, values.fio).toLatin1();
    card.end();
    addName(card, values.fio);
    card.add("FN:", values.fio);
    if (values.dataRojd.isValid()) {
        appendDate(card.start("BDAY:"), values.dataRojd, version);
        card.end();
    }
    if (!values.adrLines.isEmpty()) {
        QByteArray& line = card.start("ADR:;;");
        appendEscaped(line, values.adrLines.join(QLatin1Char('\n')));
        line += ";;;;";
        card.end();
    }
    addRepeated(card, "EMAIL:", {&values.mail1, &values.mail2, &values.mail3});
    addRepeated(card, "TEL:", {&values.tel1, &values.tel2, &values.tel3});
    if (contact.jpeg && !contact.jpeg->isEmpty()) {
        QByteArray& line =
            card.start(version == VCardVersion::V4 ? "PHOTO:data:image/jpeg;base64," : "PHOTO;ENCODING=b;TYPE=JPEG:");
        line += contact.jpeg->toBase64();
        card.end();
    }
    if (revised.isValid()) {
        appendRevision(card.start("REV:"), revised, version);
        card.end();
    }
    card.start("END:VCARD");
    card.end();
    return card.text();
}

} // namespace interchange
