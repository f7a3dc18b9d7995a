#include "VCardWriter.h"

#include "DateCoding.h"
#include "Utf8Text.h"
#include "VCardValues.h"

#include <QCryptographicHash>
#include <QUuid>

#include <array>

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
void appendEscaped(QByteArray& out, QByteArrayView bytes) {
    qsizetype plainFrom = 0; // bytes that need no escape go over a run at a time
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\\' && c != ',' && c != ';' && c != '\r' && c != '\n') {
            continue;
        }
        out.append(bytes.sliced(plainFrom, i - plainFrom));
        if (c == '\r' || c == '\n') {
            out.append("\\n", 2);
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += '\\';
            out += c;
        }
        plainFrom = i + 1;
    }
    out.append(bytes.sliced(plainFrom));
}

// Written digit by digit: a date format goes through the locale's machinery, which an export of a whole
// book would pay for at every card.
void appendDate(QByteArray& out, const QDate& date, VCardVersion version) {
    const char* separator = version == VCardVersion::V4 ? "" : "-";
    appendDigits(out, date.year(), 4);
    out += separator;
    appendDigits(out, date.month(), 2);
    out += separator;
    appendDigits(out, date.day(), 2);
}

void appendRevision(QByteArray& out, const QDateTime& revised, VCardVersion version) {
    const QDateTime utc = revised.toUTC();
    const char* separator = version == VCardVersion::V4 ? "" : ":";
    appendDate(out, utc.date(), version);
    out += 'T';
    appendDigits(out, utc.time().hour(), 2);
    out += separator;
    appendDigits(out, utc.time().minute(), 2);
    out += separator;
    appendDigits(out, utc.time().second(), 2);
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
    void add(const char* name, QByteArrayView value) {
        appendEscaped(start(name), value);
        end();
    }
    QByteArray text() const { return text_; }

private:
    QByteArray line_;
    QByteArray text_;
};

// A contact's fields as the card writes them: UTF-8, the address lines joined by LF.
struct CardFields {
    QByteArray fio;
    QDate dataRojd;
    bool hasAddress = false;
    QByteArray address;
    std::array<QByteArray, 3> mails;
    std::array<QByteArray, 3> tels;
    QByteArray uid; // empty for the one made from the slot and the name
};

// N from the name's words: family, given, and the rest as additional names. Only the space splits words,
// and a space byte is never part of another character in UTF-8.
void addName(CardText& card, const QByteArray& fio) {
    QList<QByteArrayView> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= fio.size(); ++i) {
        if (i == fio.size() || fio[i] == ' ') {
            if (i > start) {
                words.append(QByteArrayView(fio).sliced(start, i - start));
            }
            start = i + 1;
        }
    }
    QByteArray& line = card.start("N:");
    appendEscaped(line, words.value(0)); // family
    line += ';';
    appendEscaped(line, words.value(1)); // given
    line += ';';
    for (qsizetype i = 2; i < words.size(); ++i) { // additional
        if (i > 2) {
            line += ' ';
        }
        appendEscaped(line, words[i]);
    }
    line += ";;";
    card.end();
}

void addRepeated(CardText& card, const char* property, const std::array<QByteArray, 3>& values) {
    for (const QByteArray& value : values) {
        if (!value.isEmpty()) {
            card.add(property, value);
        }
    }
}

QString uidOfUtf8(std::int32_t slot, const QByteArray& fio) {
    const QByteArray name = QByteArray::number(slot) + '/' + fio;
    return QUuid::createUuidV5(kUidNamespace, name).toString(QUuid::WithoutBraces);
}

QByteArray writeFields(std::int32_t slot, const CardFields& fields, const std::optional<QByteArray>& jpeg,
                       VCardVersion version, const QDateTime& revised) {
    CardText card;
    card.start("BEGIN:VCARD");
    card.end();
    card.start(version == VCardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0");
    card.end();
    if (fields.uid.isEmpty()) {
        card.start("UID:urn:uuid:") += uidOfUtf8(slot, fields.fio).toLatin1();
    } else {
        card.start("UID:") += fields.uid;
    }
    card.end();
    addName(card, fields.fio);
    card.add("FN:", fields.fio);
    if (fields.dataRojd.isValid()) {
        appendDate(card.start("BDAY:"), fields.dataRojd, version);
        card.end();
    }
    if (fields.hasAddress) {
        QByteArray& line = card.start("ADR:;;");
        appendEscaped(line, fields.address);
        line += ";;;;";
        card.end();
    }
    addRepeated(card, "EMAIL:", fields.mails);
    addRepeated(card, "TEL:", fields.tels);
    if (jpeg && !jpeg->isEmpty()) {
        QByteArray& line =
            card.start(version == VCardVersion::V4 ? "PHOTO:data:image/jpeg;base64," : "PHOTO;ENCODING=b;TYPE=JPEG:");
        line += jpeg->toBase64();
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

QByteArray utf8Of(std::string_view cp1251) {
    QByteArray text;
    appendUtf8(text, cp1251);
    return text;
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
    return uidOfUtf8(slot, fio.toUtf8());
}

QByteArray writeVCard(const ExportedContact& contact, VCardVersion version, const QDateTime& revised) {
    const store::ContactValues& values = contact.values;
    CardFields fields;
    fields.fio = values.fio.toUtf8();
    fields.dataRojd = values.dataRojd;
    fields.hasAddress = !values.adrLines.isEmpty();
    fields.address = values.adrLines.join(QLatin1Char('\n')).toUtf8();
    fields.mails = {values.mail1.toUtf8(), values.mail2.toUtf8(), values.mail3.toUtf8()};
    fields.tels = {values.tel1.toUtf8(), values.tel2.toUtf8(), values.tel3.toUtf8()};
    fields.uid = contact.uid.toUtf8();
    return writeFields(contact.slot, fields, contact.jpeg, version, revised);
}

QByteArray writeVCardOfRecord(std::int32_t slot, const contacts::ContactRecord& record,
                              const std::optional<QByteArray>& jpeg, VCardVersion version, const QDateTime& revised) {
    CardFields fields;
    fields.fio = utf8Of(record.FIO);
    fields.dataRojd = store::fieldDateFromNumber(record.DataRojd).date;
    // A stored address of any bytes has at least one line; only an empty one has none.
    fields.hasAddress = !record.Adr.empty();
    fields.address = utf8Of(addressText(record.Adr));
    fields.mails = {utf8Of(record.Mail1), utf8Of(record.Mail2), utf8Of(record.Mail3)};
    fields.tels = {utf8Of(record.Tel1), utf8Of(record.Tel2), utf8Of(record.Tel3)};
    return writeFields(slot, fields, jpeg, version, revised);
}

} // namespace interchange
