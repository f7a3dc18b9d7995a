/*
 * Converts between the editor's Unicode field texts and a contact record's code page 1251 bytes.
 * Encoding goes through fieldBytes, which turns a Cp1251Error into a FieldCharacterError that
 * names the field by its caption and shows the character that failed. Decoding has no error path.
 * The birth date goes through numberFromFieldDate and fieldDateFromNumber, with the kept stored
 * number carried alongside the editable date.
 */
#include "RecordValues.h"

#include "DateCoding.h"
#include "TextRules.h"

#include <string_view>
#include <vector>

namespace store {
namespace {

// The captions of the editor's frames, which name the fields for the user.
const QString kFioField = QStringLiteral("ФИО");
const QString kPhonesField = QStringLiteral("Телефоны");
const QString kMailsField = QStringLiteral("Адреса электронной почты");
const QString kAddressField = QStringLiteral("Почтовый адрес");

// The whole character at `position`, both halves of a surrogate pair included.
QString characterAt(const QString& text, std::size_t position) {
    // The position is a UTF-16 unit index taken from the error. For example, an emoji at index 3
    // has its high half at 3 and its low half at 4, so mid(3, 2) is returned. A lone high half at
    // the end of the text yields one unit.
    const auto at = static_cast<qsizetype>(position);
    const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    return text.mid(at, pair ? 2 : 1);
}

std::string fieldBytes(const QString& text, const QString& field) {
    try {
        return toBytes(text);
    } catch (const contacts::Cp1251Error& error) {
        // The base Cp1251Error keeps the same position, so code catching only Cp1251Error still
        // sees where the text failed.
        throw FieldCharacterError(error.position(), field, characterAt(text, error.position()));
    }
}

// Each line is encoded on its own, so a bad character is reported against the address caption.
// Joining the lines is left to addressFromLines.
std::string addressBytes(const QStringList& lines) {
    std::vector<std::string> encoded;
    for (const QString& line : lines) {
        encoded.push_back(fieldBytes(line, kAddressField));
    }
    return contacts::addressFromLines(encoded);
}

} // namespace

FieldCharacterError::FieldCharacterError(std::size_t position, const QString& field, const QString& character)
    : contacts::Cp1251Error(position), field_(field),
      message_(QStringLiteral("Поле \"%1\" содержит символ «%2», который нельзя сохранить!")
                   .arg(field, character)
                   .toStdString()) {}

const char* FieldCharacterError::what() const noexcept {
    return message_.c_str();
}

std::string toBytes(const QString& text) {
    // Encoded from where the text is: an import encodes every field of every card.
    return contacts::toCp1251(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString fromBytes(const std::string& bytes) {
    // Decoded straight into the string: a list or an export decodes every field of every contact.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    contacts::fromCp1251(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

contacts::ContactRecord recordFromValues(const store::ContactValues& values) {
    contacts::ContactRecord record;
    // The fields are encoded in this order, so the first field with a bad character is the one
    // reported. FIO is checked before dates and addresses. All three mail fields share one
    // caption, as do all three phone fields.
    record.FIO = fieldBytes(values.fio, kFioField);
    record.DataRojd = numberFromFieldDate(values.dataRojd, values.keptDataRojd);
    record.Adr = addressBytes(values.adrLines);
    record.Mail1 = fieldBytes(values.mail1, kMailsField);
    record.Mail2 = fieldBytes(values.mail2, kMailsField);
    record.Mail3 = fieldBytes(values.mail3, kMailsField);
    record.Tel1 = fieldBytes(values.tel1, kPhonesField);
    record.Tel2 = fieldBytes(values.tel2, kPhonesField);
    record.Tel3 = fieldBytes(values.tel3, kPhonesField);
    return record;
}

store::ContactValues valuesFromRecord(const contacts::ContactRecord& record) {
    store::ContactValues values;
    values.fio = fromBytes(record.FIO);
    values.tel1 = fromBytes(record.Tel1);
    values.tel2 = fromBytes(record.Tel2);
    values.tel3 = fromBytes(record.Tel3);
    values.mail1 = fromBytes(record.Mail1);
    values.mail2 = fromBytes(record.Mail2);
    values.mail3 = fromBytes(record.Mail3);
    // A stored date the editor cannot show comes back as a kept number with a null date;
    // recordFromValues hands that number back unchanged.
    const FieldDate date = fieldDateFromNumber(record.DataRojd);
    values.dataRojd = date.date;
    values.keptDataRojd = date.kept;
    for (const std::string& line : contacts::addressLines(record.Adr)) {
        values.adrLines.append(fromBytes(line));
    }
    return values;
}

} // namespace store
