/*
 * Parses WebDAV multistatus and error answers into DavResponse and Multistatus, and writes the XML
 * bodies of PROPFIND, sync-collection and addressbook-multiget requests. Reading goes down one
 * level per function, readMultistatus to readResponse to readPropstat to readProp, and each loop
 * reads child elements until its parent ends, skipping elements it does not know. Every href goes
 * through canonicalHref against the request's URL, so the sync can compare addresses as plain
 * strings. The three body builders share BodyWriter, which declares the d and card prefixes and
 * writes one prop list.
 */
#include "DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace davsync {

namespace {

// Characters a path segment may hold as they are (RFC 3986 pchar without the percent sign).
const QByteArray kSegmentKeep = "!$&'()*+,;=:@";

// Matches by namespace URI and local name, so any prefix the server chose works: "D:href" and
// "href" under a default DAV: namespace both match.
bool is(const QXmlStreamReader& xml, const char* ns, const char* name) {
    return xml.namespaceUri() == QLatin1String(ns) && xml.name() == QLatin1String(name);
}

// toInt yields 0 for text that is not a number. "HTTP/1.1 404 Not Found" splits into three parts
// and gives 404, while a line with no space gives 0.
int statusCode(const QString& statusLine) {
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = statusLine.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

// Collects every href child in document order and skips the other children; it returns when the
// enclosing property element closes.
QStringList readHrefs(QXmlStreamReader& xml, const QUrl& base) {
    QStringList hrefs;
    while (xml.readNextStartElement()) {
        if (is(xml, kDavNs, "href")) {
            hrefs.append(canonicalHref(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed(), base));
        } else {
            xml.skipCurrentElement();
        }
    }
    return hrefs;
}

// An empty <resourcetype/> gives an empty list, so the response is neither a collection nor an
// address book.
QStringList readResourceTypes(QXmlStreamReader& xml) {
    QStringList types;
    while (xml.readNextStartElement()) {
        types.append(QStringLiteral("{%1}%2").arg(xml.namespaceUri(), xml.name()));
        xml.skipCurrentElement();
    }
    return types;
}

// An XML reader turns the card's CR LF into LF (unless the server wrote &#13;); a card's lines end in
// CR LF, and a value never holds a bare line break, so the card's own bytes come back this way.
QByteArray withCrLf(const QByteArray& text) {
    QByteArray card;
    // Reserves for the worst case, in which every LF gains a CR.
    card.reserve(text.size() + text.count('\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a bare LF gains a CR, and an LF at position 0 counts as bare. For example
        // "A\nB\r\nC" becomes "A\r\nB\r\nC", while the existing CR LF is left alone.
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r')) {
            card += '\r';
        }
        card += text.at(i);
    }
    return card;
}

QString readText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// When a property appears twice, the later value overwrites the earlier one. The lists are
// replaced here and merged only in readPropstat.
void readProp(QXmlStreamReader& xml, const QUrl& base, DavResponse& into) {
    while (xml.readNextStartElement()) {
        if (is(xml, kDavNs, "getetag")) {
            into.etag = readText(xml).trimmed();
        } else if (is(xml, kDavNs, "getcontenttype")) {
            into.contentType = readText(xml).trimmed();
        } else if (is(xml, kDavNs, "displayname")) {
            into.displayName = readText(xml).trimmed();
        } else if (is(xml, kDavNs, "resourcetype")) {
            into.resourceTypes = readResourceTypes(xml);
        } else if (is(xml, kDavNs, "current-user-principal")) {
            into.principalHrefs = readHrefs(xml, base);
        } else if (is(xml, kCardDavNs, "addressbook-home-set")) {
            into.homeSetHrefs = readHrefs(xml, base);
        } else if (is(xml, kCardDavNs, "address-data")) {
            into.addressData = withCrLf(readText(xml).toUtf8());
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Only a propstat with status 200 carries values; the others name properties the server lacks.
void readPropstat(QXmlStreamReader& xml, const QUrl& base, DavResponse& into) {
    // Values go into a separate DavResponse first, so nothing from a propstat with a non-2xx
    // status reaches `into`. A missing status stays 0, and 0 / 100 is 0, so that propstat is
    // dropped too.
    DavResponse found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (is(xml, kDavNs, "prop")) {
            readProp(xml, base, found);
        } else if (is(xml, kDavNs, "status")) {
            status = statusCode(readText(xml));
        } else {
            xml.skipCurrentElement();
        }
    }
    if (status / 100 != 2) {
        return;
    }
    // Text fields are copied only when non-empty, so a later propstat without them does not clear
    // what an earlier one set.
    for (auto [from, to] : {std::pair{&found.etag, &into.etag}, std::pair{&found.contentType, &into.contentType},
                            std::pair{&found.displayName, &into.displayName}}) {
        if (!from->isEmpty()) {
            *to = *from;
        }
    }
    // The lists are appended, so resource types or hrefs split over several 2xx propstats all add
    // up.
    into.resourceTypes += found.resourceTypes;
    into.principalHrefs += found.principalHrefs;
    into.homeSetHrefs += found.homeSetHrefs;
    if (found.addressData) {
        into.addressData = found.addressData;
    }
}

// Several propstats of one response merge into the same DavResponse, and the href and status keep
// their last value.
DavResponse readResponse(QXmlStreamReader& xml, const QUrl& base) {
    DavResponse response;
    while (xml.readNextStartElement()) {
        if (is(xml, kDavNs, "href")) {
            response.href = canonicalHref(readText(xml).trimmed(), base);
        } else if (is(xml, kDavNs, "status")) {
            response.status = statusCode(readText(xml));
        } else if (is(xml, kDavNs, "propstat")) {
            readPropstat(xml, base, response);
        } else {
            xml.skipCurrentElement();
        }
    }
    return response;
}

class BodyWriter {
public:
    // The namespaces are declared before the root element is started, so they are attached to the
    // root and every element after it uses the d or card prefix.
    explicit BodyWriter(const char* rootNs, const char* root) : xml_(&bytes_) {
        xml_.writeStartDocument();
        xml_.writeNamespace(QLatin1String(kDavNs), QStringLiteral("d"));
        xml_.writeNamespace(QLatin1String(kCardDavNs), QStringLiteral("card"));
        xml_.writeStartElement(QLatin1String(rootNs), QLatin1String(root));
    }
    QXmlStreamWriter& xml() { return xml_; }
    // Writes one d:prop element holding an empty element for each requested property name.
    void props(std::initializer_list<std::pair<const char*, const char*>> names) {
        xml_.writeStartElement(QLatin1String(kDavNs), QStringLiteral("prop"));
        for (const auto& [ns, name] : names) {
            xml_.writeEmptyElement(QLatin1String(ns), QLatin1String(name));
        }
        xml_.writeEndElement();
    }
    // Closes every element that is still open. The returned bytes are the whole request body.
    QByteArray finish() {
        xml_.writeEndDocument();
        return bytes_;
    }

private:
    // Declared before xml_ so the buffer exists when xml_ is built with its address.
    QByteArray bytes_;
    QXmlStreamWriter xml_;
};

} // namespace

bool DavResponse::isAddressBook() const {
    // Compares against the "{namespace}name" strings that readResourceTypes builds.
    return resourceTypes.contains(QStringLiteral("{urn:ietf:params:xml:ns:carddav}addressbook"));
}

bool DavResponse::isCollection() const {
    return resourceTypes.contains(QStringLiteral("{DAV:}collection"));
}

QString canonicalHref(const QString& href, const QUrl& base) {
    // Resolving against the base turns relative and absolute hrefs into one form, and only the
    // path is kept, so scheme, host and query are dropped.
    const QString path = base.resolved(QUrl(href, QUrl::TolerantMode)).path(QUrl::FullyEncoded);
    QStringList segments = path.split(QLatin1Char('/'));
    // The path is split before decoding, so an encoded slash stays inside its segment and is
    // encoded again. For example "/a%7Eb/c d.vcf" and "/a~b/c%20d.vcf" both become
    // "/a~b/c%20d.vcf".
    for (QString& segment : segments) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toLatin1());
        segment = QString::fromLatin1(decoded.toPercentEncoding(kSegmentKeep));
    }
    return segments.join(QLatin1Char('/'));
}

std::optional<Multistatus> readMultistatus(const QByteArray& bytes, const QUrl& base) {
    QXmlStreamReader xml(bytes);
    // The root must be DAV:multistatus, so an HTML error page or any other document yields
    // nullopt.
    if (!xml.readNextStartElement() || !is(xml, kDavNs, "multistatus")) {
        return std::nullopt;
    }
    Multistatus answer;
    while (xml.readNextStartElement()) {
        if (is(xml, kDavNs, "response")) {
            answer.responses.append(readResponse(xml, base));
        } else if (is(xml, kDavNs, "sync-token")) {
            answer.syncToken = readText(xml).trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    // A reading error, such as a truncated body, discards the whole answer instead of returning a
    // partial list.
    if (xml.hasError()) {
        return std::nullopt;
    }
    return answer;
}

QString errorCondition(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    // Only the local name of the first child is returned, without its namespace. A body that is
    // not DAV:error, or an error with no child, gives an empty string.
    if (!xml.readNextStartElement() || !is(xml, kDavNs, "error") || !xml.readNextStartElement()) {
        return {};
    }
    return xml.name().toString();
}

QByteArray propfindBody(DavProps props) {
    BodyWriter body(kDavNs, "propfind");
    // CardList asks only for what listing cards needs. Every other value asks for the discovery
    // properties.
    if (props == DavProps::CardList) {
        body.props({{kDavNs, "resourcetype"}, {kDavNs, "getetag"}, {kDavNs, "getcontenttype"}});
    } else {
        body.props({{kDavNs, "resourcetype"},
                    {kDavNs, "displayname"},
                    {kDavNs, "current-user-principal"},
                    {kCardDavNs, "addressbook-home-set"}});
    }
    return body.finish();
}

QByteArray syncCollectionBody(const QString& syncToken) {
    BodyWriter body(kDavNs, "sync-collection");
    body.xml().writeTextElement(QLatin1String(kDavNs), QStringLiteral("sync-token"), syncToken);
    // Sync-level 1 limits the report to the collection's direct members.
    body.xml().writeTextElement(QLatin1String(kDavNs), QStringLiteral("sync-level"), QStringLiteral("1"));
    body.props({{kDavNs, "getetag"}, {kDavNs, "getcontenttype"}});
    return body.finish();
}

QByteArray multigetBody(const QStringList& hrefs) {
    BodyWriter body(kCardDavNs, "addressbook-multiget");
    // The prop list is written before the hrefs, and each href is written exactly as given.
    body.props({{kDavNs, "getetag"}, {kCardDavNs, "address-data"}});
    for (const QString& href : hrefs) {
        body.xml().writeTextElement(QLatin1String(kDavNs), QStringLiteral("href"), href);
    }
    return body.finish();
}

} // namespace davsync
