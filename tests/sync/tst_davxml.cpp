/*
 * Checks the WebDAV XML layer against fixed server answers. readMultistatus must turn a
 * multistatus body into responses with canonical hrefs, whatever prefixes, default namespace or
 * href form the server used, and it must refuse anything that is not a complete DAV: multistatus.
 * canonicalHref is tested on its own with the href forms servers send, and errorCondition is
 * tested on error bodies. The request builders multigetBody and syncCollectionBody are checked by
 * parsing their output again with QXmlStreamReader, so the hrefs and token they send survive
 * escaping. The data-driven tests each pair a _data method with a row table.
 */
#include "DavXml.h"

#include <QtTest>

using namespace davsync;

namespace {

// Base that every href in the shared fixtures is resolved against. A relative href such as
// gone.vcf becomes a path under this collection, and an absolute href on this host loses its
// scheme and host, as the expected hrefs below show.
const QUrl kBase(QStringLiteral("https://dav.example.org/remote.php/dav/addressbooks/anna/contacts/"));

// Two cards and the collection itself, as three servers might write them: another prefix for each
// namespace, the default namespace, hrefs absolute, relative and percent-encoded.
const char kPrefixedOtherwise[] = R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <x:response><x:href>/remote.php/dav/addressbooks/anna/contacts/</x:href>
  <x:propstat><x:prop><x:resourcetype><x:collection/><c:addressbook/></x:resourcetype>
   <x:displayname>Контакты</x:displayname></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
 </x:response>
 <x:response><x:href>https://dav.example.org/remote.php/dav/addressbooks/anna/contacts/%D0%90%40b.vcf</x:href>
  <x:propstat><x:prop><x:getetag>"e1"</x:getetag><x:getcontenttype>text/vcard; charset=utf-8</x:getcontenttype>
   <x:resourcetype/></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
  <x:propstat><x:prop><x:displayname/></x:prop><x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>
 </x:response>
 <x:response><x:href>gone.vcf</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response>
 <x:sync-token>http://example.org/ns/sync/42</x:sync-token>
</x:multistatus>)";

// Same content as the prefixed fixture, but the hrefs are raw: the Cyrillic letter and the @ are
// unescaped, and the 404 card is an absolute path. readsMultistatus expects identical results from
// both fixtures.
const char kDefaultNamespace[] = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:">
 <response><href>/remote.php/dav/addressbooks/anna/contacts/</href>
  <propstat><prop><resourcetype><collection/><addressbook xmlns="urn:ietf:params:xml:ns:carddav"/></resourcetype>
   <displayname>Контакты</displayname></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/remote.php/dav/addressbooks/anna/contacts/А@b.vcf</href>
  <propstat><prop><getetag>"e1"</getetag><getcontenttype>text/vcard; charset=utf-8</getcontenttype><resourcetype/>
  </prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/remote.php/dav/addressbooks/anna/contacts/gone.vcf</href><status>HTTP/1.1 404 Not Found</status>
 </response>
 <sync-token>http://example.org/ns/sync/42</sync-token>
</multistatus>)";

// The same names in another namespace are not WebDAV's.
const char kForeignNamespace[] = R"(<?xml version="1.0"?>
<multistatus xmlns="urn:example:not-dav"><response><href>/a.vcf</href></response></multistatus>)";

} // namespace

class DavXmlTest : public QObject {
    Q_OBJECT

private slots:
    // Both fixtures must yield the same three responses, so one test body checks both rows.
    void readsMultistatus_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("other prefixes, absolute and encoded hrefs") << QByteArray(kPrefixedOtherwise);
        QTest::newRow("default namespace, raw hrefs") << QByteArray(kDefaultNamespace);
    }

    void readsMultistatus() {
        QFETCH(QByteArray, xml);
        // The optional is empty when the body is refused, so QVERIFY(read) guards every
        // dereference below.
        const std::optional<Multistatus> read = readMultistatus(xml, kBase);
        QVERIFY(read);
        QCOMPARE(read->syncToken, QStringLiteral("http://example.org/ns/sync/42"));
        // The three responses are the collection, the card and the 404 entry. The sync-token
        // element beside them goes into syncToken and does not count as a response.
        QCOMPARE(read->responses.size(), 3);

        const DavResponse& book = read->responses.at(0);
        QCOMPARE(book.href, QStringLiteral("/remote.php/dav/addressbooks/anna/contacts/"));
        QVERIFY(book.isAddressBook());
        QVERIFY(book.isCollection());
        QCOMPARE(book.displayName, QStringLiteral("Контакты"));

        const DavResponse& card = read->responses.at(1);
        // The canonical form keeps the non-ASCII letter percent-encoded in upper-case hex but
        // decodes %40 to @. The raw and the encoded href of the same card therefore compare equal.
        QCOMPARE(card.href, QStringLiteral("/remote.php/dav/addressbooks/anna/contacts/%D0%90@b.vcf"));
        QCOMPARE(card.etag, QStringLiteral("\"e1\""));
        QCOMPARE(card.contentType, QStringLiteral("text/vcard; charset=utf-8"));
        QVERIFY(!card.isCollection());
        QVERIFY(card.displayName.isEmpty()); // from the 404 propstat: not a value
        // Status stays 0 when the statuses sit only inside propstats. Only a response-level
        // status, like the 404 below, sets it.
        QCOMPARE(card.status, 0);

        const DavResponse& gone = read->responses.at(2);
        QCOMPARE(gone.href, QStringLiteral("/remote.php/dav/addressbooks/anna/contacts/gone.vcf"));
        QCOMPARE(gone.status, 404);
    }

    void refusesWhatIsNotMultistatus_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("foreign namespace") << QByteArray(kForeignNamespace);
        QTest::newRow("html") << QByteArray("<html><body>It works!</body></html>");
        QTest::newRow("empty") << QByteArray();
        // The first 300 bytes of a valid body. A truncated document must be refused rather than
        // read as a partial multistatus.
        QTest::newRow("cut off") << QByteArray(kDefaultNamespace).left(300);
    }

    void refusesWhatIsNotMultistatus() {
        QFETCH(QByteArray, bytes);
        // Every refusal is an empty optional, so this test cannot tell a parse error from wrong
        // content.
        QVERIFY(!readMultistatus(bytes, kBase));
    }

    void canonicalHrefs_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("canonical");
        const QString dir = QStringLiteral("/remote.php/dav/addressbooks/anna/contacts/");
        QTest::newRow("plain") << dir + "a.vcf" << dir + "a.vcf";
        QTest::newRow("relative") << QStringLiteral("a.vcf") << dir + "a.vcf";
        QTest::newRow("absolute") << "https://dav.example.org" + dir + "a.vcf" << dir + "a.vcf";
        // Escapes of unreserved characters are decoded: %61 is a and %2D is -, which gives a-.vcf.
        QTest::newRow("encoded unreserved") << dir + "%61%2D.vcf" << dir + "a-.vcf";
        QTest::newRow("encoded at sign") << dir + "a%40b.vcf" << dir + "a@b.vcf";
        // Escapes that stay encoded are normalised to upper-case hex. Both %d0%b0 and the raw
        // letter in the next row become %D0%B0.
        QTest::newRow("lower-case escapes") << dir + "%d0%b0.vcf" << dir + "%D0%B0.vcf";
        QTest::newRow("raw Cyrillic") << dir + "а.vcf" << dir + "%D0%B0.vcf";
        // A raw space is encoded as %20.
        QTest::newRow("space") << dir + "a b.vcf" << dir + "a%20b.vcf";
        // Escapes of delimiters stay encoded. Decoding %2F would split the segment, %3F would
        // start a query, and %25 would turn 100%25 into a bare % that no longer forms a valid
        // escape.
        QTest::newRow("encoded slash stays in its segment") << dir + "a%2Fb.vcf" << dir + "a%2Fb.vcf";
        QTest::newRow("encoded question mark") << dir + "a%3Fb.vcf" << dir + "a%3Fb.vcf";
        QTest::newRow("encoded percent") << dir + "100%25.vcf" << dir + "100%25.vcf";
    }

    void canonicalHrefs() {
        QFETCH(QString, href);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalHref(href, kBase), canonical);
    }

    void readsAddressDataAndKeepsBytes() {
        // A multiget answer: the card's text as UTF-8, CDATA with the line ends the XML reader leaves
        // (LF) or with CR escaped, and a card gone meanwhile. Both come back with CR LF.
        const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
 <D:response><D:href>/b/1.vcf</D:href><D:propstat><D:prop><D:getetag>"1"</D:getetag>
  <C:address-data><![CDATA[BEGIN:VCARD
FN:Ёж & <Ко>
END:VCARD
]]></C:address-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:response><D:href>/b/2.vcf</D:href><D:propstat><D:prop><D:getetag>"2"</D:getetag>
  <C:address-data>BEGIN:VCARD&#13;
FN:Ёж &amp; &lt;Ко&gt;&#13;
END:VCARD&#13;
</C:address-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:response><D:href>/b/3.vcf</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>
</D:multistatus>)";
        // The hrefs are already absolute paths, so this base only has to share their host.
        const std::optional<Multistatus> read = readMultistatus(xml, QUrl(QStringLiteral("http://h/b/")));
        QVERIFY(read);
        QCOMPARE(read->responses.size(), 3);
        QCOMPARE(*read->responses.at(0).addressData, QByteArray("BEGIN:VCARD\r\nFN:Ёж & <Ко>\r\nEND:VCARD\r\n"));
        // Both cards must produce the same bytes, whatever the encoding: the CDATA's bare LF and
        // the escaped &#13; both end up as CR LF, and &amp; &lt; &gt; become the same & < > that
        // the CDATA carries literally.
        QCOMPARE(*read->responses.at(1).addressData, QByteArray("BEGIN:VCARD\r\nFN:Ёж & <Ко>\r\nEND:VCARD\r\n"));
        // A 404 response has no address-data at all, an empty optional rather than empty bytes, so
        // a deleted card stays distinct from an empty one.
        QVERIFY(!read->responses.at(2).addressData);
        QCOMPARE(read->responses.at(2).status, 404);
    }

    void readsDiscoveryProperties() {
        const QByteArray xml = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">
 <response><href>/</href><propstat><prop>
  <current-user-principal><href>/principals/anna/</href></current-user-principal>
  <card:addressbook-home-set><href>http://h/home/anna/</href><href>/shared/</href></card:addressbook-home-set>
 </prop><status>HTTP/1.1 200 OK</status></propstat></response>
</multistatus>)";
        const std::optional<Multistatus> read = readMultistatus(xml, QUrl(QStringLiteral("http://h/")));
        QVERIFY(read);
        // Hrefs nested in discovery properties are canonicalised like response hrefs. The absolute
        // home-set href on the base host becomes a path, and several hrefs keep their document
        // order.
        QCOMPARE(read->responses.at(0).principalHrefs, QStringList{QStringLiteral("/principals/anna/")});
        QCOMPARE(read->responses.at(0).homeSetHrefs,
                 (QStringList{QStringLiteral("/home/anna/"), QStringLiteral("/shared/")}));
    }

    // errorCondition gives the local name of the condition element inside a DAV: error. Any other
    // body gives an empty string, including an error with no child.
    void errorConditions_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("condition");
        QTest::newRow("prefixed") << QByteArray("<D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>")
                                  << QStringLiteral("valid-sync-token");
        QTest::newRow("default namespace")
            << QByteArray("<error xmlns=\"DAV:\"><supported-report/></error>") << QStringLiteral("supported-report");
        // The right condition name alone is not enough; outside the DAV: namespace it yields
        // nothing.
        QTest::newRow("not DAV") << QByteArray("<error xmlns=\"urn:x\"><valid-sync-token/></error>") << QString();
        QTest::newRow("html") << QByteArray("<html>Forbidden</html>") << QString();
        QTest::newRow("empty error") << QByteArray("<error xmlns=\"DAV:\"/>") << QString();
    }

    void errorConditions() {
        QFETCH(QByteArray, body);
        QFETCH(QString, condition);
        QCOMPARE(errorCondition(body), condition);
    }

    // What we send must read back as the server reads it.
    void requestBodies() {
        // One href contains & and one is already percent-encoded. The body must escape & for XML
        // and must not encode %D0%B0 a second time, so that reading it back gives the exact
        // strings.
        const QStringList hrefs{QStringLiteral("/b/a&b.vcf"), QStringLiteral("/b/%D0%B0.vcf")};
        QXmlStreamReader multiget(multigetBody(hrefs));
        QStringList sent;
        while (!multiget.atEnd()) {
            // Only href elements in the DAV: namespace are collected; the loop skips the body's
            // other elements.
            if (multiget.readNext() == QXmlStreamReader::StartElement && multiget.name() == QLatin1String("href") &&
                multiget.namespaceUri() == QLatin1String("DAV:")) {
                sent.append(multiget.readElementText());
            }
        }
        // hasError catches a malformed body whose parse ended the loop early through atEnd.
        QVERIFY(!multiget.hasError());
        QCOMPARE(sent, hrefs);

        // The token contains < and >. They must be escaped in the body so that readElementText
        // returns the token unchanged.
        QXmlStreamReader report(syncCollectionBody(QStringLiteral("tok<1>")));
        QVERIFY(report.readNextStartElement());
        QCOMPARE(report.name(), QLatin1String("sync-collection"));
        QCOMPARE(report.namespaceUri(), QLatin1String("DAV:"));
        // readNextStartElement moves to the next start element, so sync-token has to come straight
        // after sync-collection opens.
        QVERIFY(report.readNextStartElement());
        QCOMPARE(report.name(), QLatin1String("sync-token"));
        QCOMPARE(report.readElementText(), QStringLiteral("tok<1>"));
    }
};

// No widgets are involved, so a core application without a GUI suffices.
QTEST_GUILESS_MAIN(DavXmlTest)
#include "tst_davxml.moc"
