#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace interchange {

// One content line of a vCard once unfolded: "item1.TEL;TYPE=CELL,PREF:+7 916 ...".
struct VCardProperty {
    QString group; // "item1" in "item1.EMAIL"; empty without a group
    QString name;  // upper case
    // Parameter names upper case, values as written (quotes removed, lists split at commas). A bare
    // parameter of version 2.1 ("HOME", "PREF", "QUOTED-PRINTABLE") is filed under TYPE or ENCODING,
    // as the later versions spell it.
    QList<std::pair<QString, QStringList>> parameters;
    // Both point into the text of the card the property belongs to, and hold as long as the card or a
    // copy of it does.
    QByteArrayView rawValue; // still in its transfer encoding and character set
    QByteArrayView rawLine;  // the whole content line as written, unfolded: what a merge keeps untouched
    int line = 0;            // where the property starts in the file, counted from 1

    // Every value of the parameters of that name.
    QStringList parameter(const QString& parameterName) const;
    // Whether a parameter of that name is given, with or without a value.
    bool hasParameter(QLatin1String parameterName) const;
    // Whether a parameter of that name has that value, in any case ("ENCODING=b", "VALUE=URI").
    bool hasParameterValue(QLatin1String parameterName, QLatin1String value) const;
    // The first value of the parameters of that name, or nullptr.
    const QString* firstParameter(QLatin1String parameterName) const;
    // Whether a TYPE value (or, in version 4.0, the PREF parameter) marks the property: case-insensitive.
    bool hasType(const QString& type) const;
};

struct VCard {
    QString version; // "2.1", "3.0", "4.0"; empty when the card does not say
    QList<VCardProperty> properties;
    int line = 0; // the BEGIN:VCARD line
    // The card's content lines unfolded, one after another: the properties' bytes. Shared by the card's
    // copies and never changed, so the properties stay valid whichever copy they are read through.
    QByteArray text;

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

// Reads a file's cards one after another, so a file of thousands is never held as cards all at once:
// lines ending in CR LF, LF or CR; folded lines (a continuation starts with a space or tab) and the soft
// line breaks of quoted-printable values (a line ending in "=") joined. Nothing is decoded here, so a
// value's character set can still be chosen per property.
class VCardReader {
public:
    // `bytes` must outlive the reader.
    explicit VCardReader(const QByteArray& bytes);

    // The next whole card, or nothing at the end of the file.
    std::optional<VCard> next();
    // The next whole card into `card`, whatever it held, keeping the room it had: a file of thousands
    // read one card at a time then takes its room once. False at the end of the file.
    bool nextInto(VCard& card);
    // Passes over the next whole card without making it, noting its problems as next() does; false at the end.
    bool skip();
    // What was found wrong so far; once the end is reached, everything of the file.
    const QList<ParseProblem>& problems() const { return problems_; }

private:
    struct LineStart {
        qsizetype offset = 0; // in the card's text
        qsizetype size = 0;
        qsizetype valueOffset = 0; // from the line's start
    };

    bool nextLine();
    bool nextPhysicalLine(QByteArrayView& bytes, int& number);
    bool peekPhysicalLine(QByteArrayView& bytes);
    bool readCard(VCard* card);
    void startCard(VCard& card);
    void addToCard(VCard* card);
    void pointIntoText(VCard& card) const;
    void noteEnd();

    // Room for what a phone writes for one contact, so a card's list seldom grows.
    static constexpr qsizetype kUsualProperties = 16;
    // A card's text takes as much room as the card before it, so a file of like cards seldom grows one;
    // one with a photo does not make every card after it take its size.
    static constexpr qsizetype kMostReservedBytes = 4096;

    QByteArrayView bytes_;
    qsizetype position_ = 0;
    qsizetype peekedAt_ = -1; // where the line last looked at starts
    qsizetype peekedEnd_ = 0; // and where it ends
    qsizetype lastCardBytes_ = 0;
    int physicalNumber_ = 0; // of the last physical line read
    QByteArrayView line_;    // the current logical line
    int lineNumber_ = 0;
    QByteArray joined_; // a logical line made of several physical ones
    int depth_ = 0;
    int cardLine_ = 0; // the BEGIN:VCARD line of the card being read
    int linesOutside_ = 0;
    bool anyCard_ = false;
    bool finished_ = false;
    std::vector<LineStart> lineStarts_;
    QList<ParseProblem> problems_;
};

// Every card of the file at once: for a single card or a small file.
ParsedFile parseVCards(const QByteArray& bytes);

} // namespace interchange
