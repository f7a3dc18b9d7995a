#include "VCardWriter.h"

#include "DateCoding.h"
#include "Sha1.h"
#include "Utf8Text.h"
#include "VCardValues.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace interchange {
namespace {

constexpr qsizetype kLineOctets = 75;
// Our own namespace for name-based UUIDs, so our UIDs never meet those another program makes.
const QUuid kUidNamespace = QUuid::fromString(QStringLiteral("{6f1c3f5e-4a8e-5b7a-9d3c-2e61c0a9b412}"));

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a line longer than a line may be is cut: after at most 75 octets, then 74 (the leading space of a
// continuation counts), never inside a character. Each piece's end but the last's goes to `cut`.
template <typename Cut> void foldPoints(QByteArrayView line, Cut cut) {
    qsizetype start = 0;
    qsizetype room = kLineOctets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        while (end > start + 1 && isContinuationByte(line[end])) {
            --end; // a character's bytes stay on one line
        }
        cut(end);
        start = end;
        room = kLineOctets - 1;
    }
}

// The line's pieces handed to `put` with the line breaks and leading spaces between them.
template <typename Put> void foldInto(QByteArrayView line, Put put) {
    qsizetype start = 0;
    foldPoints(line, [&](qsizetype end) {
        put(line.sliced(start, end - start));
        put(QByteArrayView("\r\n ", 3));
        start = end;
    });
    put(line.sliced(start));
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

// The version 5 UUID of QUuid::createUuidV5(kUidNamespace, "<slot>/<name>") in its text form, its message
// made in `message`, space the caller keeps: a QUuid, its string and QCryptographicHash cost more than the
// rest of an exported card.
void putNameUuid(ByteCursor& out, std::string& message, std::int32_t slot, std::string_view fioCp1251) {
    static const QByteArray nameSpace = kUidNamespace.toRfc4122();
    char number[16];
    const auto [numberEnd, error] = std::to_chars(number, number + sizeof number, slot);
    (void)error; // an int32 always fits
    message.assign(nameSpace.constData(), static_cast<std::size_t>(nameSpace.size()));
    message.append(number, numberEnd);
    message += '/';
    appendUtf8(message, fioCp1251);
    Sha1Digest bytes = sha1(message);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50); // version 5
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    char* const text = out.raw(36);
    char* next = text;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            *next++ = '-';
        }
        *next++ = kHex[bytes[i] >> 4];
        *next++ = kHex[bytes[i] & 0x0F];
    }
    out.advance(next - text);
}

// The date as the card writes it, into a cursor.
void putDate(ByteCursor& out, const contacts::CivilDate& date, VCardVersion version) {
    const std::string_view separator = version == VCardVersion::V4 ? "" : "-";
    putDigits(out, date.year, 4);
    out.put(separator);
    putDigits(out, date.month, 2);
    out.put(separator);
    putDigits(out, date.day, 2);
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

// Writes one card of a stored record straight into the output, line by line; a line longer than a line
// may be is folded where it stands.
class RecordCard {
public:
    RecordCard(ByteCursor& out, std::vector<qsizetype>& cuts) : out_(out), cuts_(cuts) {}

    void start(std::string_view name) {
        lineStart_ = out_.offset();
        out_.put(name);
    }
    void end() {
        if (out_.offset() - lineStart_ > kLineOctets) {
            fold();
        }
        out_.put(std::string_view("\r\n"));
    }
    // The text in UTF-8 with the vCard escapes.
    void putEscaped(std::string_view cp1251) { putUtf8(out_, cp1251, TextEscape::VCard); }
    void add(std::string_view name, std::string_view cp1251) {
        start(name);
        putEscaped(cp1251);
        end();
    }
    ByteCursor& out() { return out_; }

private:
    // The line's pieces moved apart where they stand, the last first, so each moves once and only over
    // bytes already moved; the break and space go in front of each piece but the first.
    void fold() {
        const std::string_view line = out_.since(lineStart_);
        cuts_.clear();
        foldPoints(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())),
                   [this](qsizetype end) { cuts_.push_back(end); });
        const auto added = static_cast<qsizetype>(3 * cuts_.size());
        char* const base = out_.raw(added) - line.size();
        out_.advance(added);
        auto pieceEnd = static_cast<qsizetype>(line.size());
        for (std::size_t piece = cuts_.size(); piece > 0; --piece) {
            const qsizetype from = cuts_[piece - 1];
            char* const to = base + from + static_cast<qsizetype>(3 * piece);
            std::memmove(to, base + from, static_cast<std::size_t>(pieceEnd - from));
            std::memcpy(to - 3, "\r\n ", 3);
            pieceEnd = from;
        }
    }

    ByteCursor& out_;
    std::vector<qsizetype>& cuts_;
    qsizetype lineStart_ = 0;
};

// The next word of `text` from `from` on, moving `from` past it; empty after the last.
std::string_view nextWord(std::string_view text, std::size_t& from) {
    while (from < text.size() && text[from] == ' ') {
        ++from;
    }
    const std::size_t start = from;
    while (from < text.size() && text[from] != ' ') {
        ++from;
    }
    return text.substr(start, from - start);
}

// N as addName writes it. Only the space splits words, and in code page 1251 as in UTF-8 no other
// character has the space's byte.
void addNameOfRecord(RecordCard& card, std::string_view fio) {
    std::size_t from = 0;
    card.start("N:");
    card.putEscaped(nextWord(fio, from)); // family
    card.out().put(';');
    card.putEscaped(nextWord(fio, from)); // given
    card.out().put(';');
    bool first = true;
    for (std::string_view word = nextWord(fio, from); !word.empty(); word = nextWord(fio, from)) { // additional
        if (!first) {
            card.out().put(' ');
        }
        first = false;
        card.putEscaped(word);
    }
    card.out().put(std::string_view(";;"));
    card.end();
}

} // namespace

VCardRecordWriter::VCardRecordWriter(VCardVersion version, const QDateTime& revised)
    : version_(version),
      opening_(version == VCardVersion::V4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n") {
    if (revised.isValid()) {
        QByteArray line("REV:");
        appendRevision(line, revised, version);
        closing_ = foldLine(line) + "\r\n";
    }
    closing_ += "END:VCARD\r\n";
}

void VCardRecordWriter::append(QByteArray& out, std::int32_t slot, const contacts::RecordView& record,
                               const std::optional<QByteArray>& jpeg) {
    const bool hasPhoto = jpeg && !jpeg->isEmpty();
    const std::string_view address = withoutLastBreak(record.Adr);
    const std::size_t textBytes = 2 * record.FIO.size() + address.size() + record.Mail1.size() + record.Mail2.size() +
                                  record.Mail3.size() + record.Tel1.size() + record.Tel2.size() + record.Tel3.size();
    const qsizetype photoBytes = hasPhoto ? (jpeg->size() + 2) / 3 * 4 : 0;
    // Three bytes of UTF-8 a stored byte at most, escapes included; twice that leaves room for the folds.
    ByteCursor cursor(out, (utf8Room(textBytes) + photoBytes + 512) * 2);
    RecordCard card(cursor, foldCuts_);
    cursor.put(QByteArrayView(opening_));
    card.start("UID:urn:uuid:");
    putNameUuid(cursor, uidMessage_, slot, record.FIO);
    card.end();
    addNameOfRecord(card, record.FIO);
    card.add("FN:", record.FIO);
    if (const std::optional<contacts::CivilDate> date = store::shownCivilDate(record.DataRojd)) {
        card.start("BDAY:");
        putDate(cursor, *date, version_);
        card.end();
    }
    // A stored address of any bytes has at least one line; only an empty one has none.
    if (!record.Adr.empty()) {
        card.start("ADR:;;");
        card.putEscaped(address);
        cursor.put(std::string_view(";;;;"));
        card.end();
    }
    for (const std::string_view mail : {record.Mail1, record.Mail2, record.Mail3}) {
        if (!mail.empty()) {
            card.add("EMAIL:", mail);
        }
    }
    for (const std::string_view tel : {record.Tel1, record.Tel2, record.Tel3}) {
        if (!tel.empty()) {
            card.add("TEL:", tel);
        }
    }
    if (hasPhoto) {
        card.start(version_ == VCardVersion::V4 ? "PHOTO:data:image/jpeg;base64," : "PHOTO;ENCODING=b;TYPE=JPEG:");
        cursor.put(QByteArrayView(jpeg->toBase64()));
        card.end();
    }
    cursor.put(QByteArrayView(closing_));
}

QByteArray foldLine(const QByteArray& line) {
    if (line.size() <= kLineOctets) {
        return line;
    }
    QByteArray folded;
    folded.reserve(line.size() + line.size() / 37 + 3);
    foldInto(line, [&folded](QByteArrayView piece) { folded += piece; });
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
    QByteArray card;
    VCardRecordWriter(version, revised).append(card, slot, contacts::viewRecord(record), jpeg);
    return card;
}

} // namespace interchange
