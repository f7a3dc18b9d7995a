#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace interchange {

// One content line of a vCard once unfolded: "item1.TEL;TYPE=CELL,PREF:+7 916 ...".
struct VCardProperty {
    QString group; // "item1" in "item1.EMAIL"; empty without a group
    QString name;  // upper case
    // Parameter names upper case, values as written (quotes removed, lists split at commas). A bare
    // parameter of version 2.1 ("HOME", "PREF", "QUOTED-PRINTABLE") is filed under TYPE or ENCODING,
    // as the later versions spell it.
    QList<std::pair<QString, QStringList>> parameters;
    QByteArray rawValue; // still in its transfer encoding and character set
    QByteArray rawLine;  // the whole content line as written, unfolded: what a merge keeps untouched
    int line = 0;        // where the property starts in the file, counted from 1

    // Every value of the parameters of that name.
    QStringList parameter(const QString& parameterName) const;
    // Whether a TYPE value (or, in version 4.0, the PREF parameter) marks the property: case-insensitive.
    bool hasType(const QString& type) const;
};

struct VCard {
    QString version; // "2.1", "3.0", "4.0"; empty when the card does not say
    QList<VCardProperty> properties;
    int line = 0; // the BEGIN:VCARD line

    // The first property of that name (upper case), or nullptr.
    const VCardProperty* first(const QString& propertyName) const;
    QList<const VCardProperty*> all(const QString& propertyName) const;
};

// Something in the file that is no card or no whole card; the cards around it are still read.
struct ParseProblem {
    int line = 0;
    QString text; // Russian, for the import's summary
};

struct ParsedFile {
    QList<VCard> cards;
    QList<ParseProblem> problems;
};

// Splits a file's bytes into cards: lines ending in CR LF, LF or CR; folded lines (a continuation starts
// with a space or tab) and the soft line breaks of quoted-printable values (a line ending in "=") joined.
// Nothing is decoded here, so a value's character set can still be chosen per property.
ParsedFile parseVCards(const QByteArray& bytes);

} // namespace interchange
