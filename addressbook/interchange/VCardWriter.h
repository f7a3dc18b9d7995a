#pragma once

#include "ContactRecord.h"
#include "ContactValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace interchange {

enum class VCardVersion { V3, V4 };

// One contact of the book as an exported card.
struct ExportedContact {
    std::int32_t slot = 0;
    store::ContactValues values;
    std::optional<QByteArray> jpeg; // the stored photo file's bytes
    QString uid{};                  // written as it is; empty for contactUid's "urn:uuid:" one
};

// The card in UTF-8 with CR LF line ends, folded at 75 octets (never inside a character): N from the
// name's words (family, given, the rest as additional), FN, BDAY, ADR with the address lines as its
// street, EMAIL, TEL, PHOTO in base64, UID and REV (`revised`, written in UTC; none when it is not a valid time).
QByteArray writeVCard(const ExportedContact& contact, VCardVersion version, const QDateTime& revised);

// The same card for a stored record, made from its bytes: what writeVCard gives for the record's values.
QByteArray writeVCardOfRecord(std::int32_t slot, const contacts::ContactRecord& record,
                              const std::optional<QByteArray>& jpeg, VCardVersion version, const QDateTime& revised);

// Cards of stored records for an export of many, each what writeVCardOfRecord gives, appended to one
// buffer: what every card shares (the version, the revision) is worked out once, and the scratch space
// of one card serves the next.
class VCardRecordWriter {
public:
    VCardRecordWriter(VCardVersion version, const QDateTime& revised);

    void append(QByteArray& out, std::int32_t slot, const contacts::RecordView& record,
                const std::optional<QByteArray>& jpeg);

private:
    VCardVersion version_;
    QByteArray opening_;              // BEGIN and VERSION
    QByteArray closing_;              // the REV line when there is one, and END
    std::string uidMessage_;          // what the UID is made of: our namespace, the slot and the name
    std::vector<qsizetype> foldCuts_; // where a line being folded is cut
};

// The same contact always gets the same UID: it is made from the slot and the name, so a contact keeps
// it from export to export and another contact later in the same slot gets another one.
QString contactUid(std::int32_t slot, const QString& fio);

// A content line cut into lines of at most 75 octets, each continuation starting with a space.
QByteArray foldLine(const QByteArray& line);

} // namespace interchange
