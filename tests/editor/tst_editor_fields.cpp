// The address field's stored-length guard, the code-page guard of the edit boxes and the mail address.
#include <AddressMemo.h>
#include <FieldGuards.h>
#include <MailLink.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

namespace {

// Sends one Click, a press and a release, per character, using the same upper-case key rule as
// editortest::typeText.
void type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

// Goes through the system clipboard and Ctrl+V, so the widget's own paste handling and its
// filtering run.
void paste(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestEditorFields : public QObject {
    Q_OBJECT
private slots:
    // A fresh, shown memo for each test, so no text or used places carry over from the test
    // before.
    void init() {
        memo = std::make_unique<editor::AddressMemo>();
        memo->show();
    }
    void cleanup() { memo.reset(); }

    // Each line break takes two of the 255 places, as CR LF does in the stored address.
    void typingStopsAtTheStoredLimit() {
        // 250 letters take 250 places and the break takes 2, giving 252, so only "123" of "12345"
        // fits: 250 + 2 + 3 = 255.
        type(memo.get(), QString(250, u'д'));
        QTest::keyClick(memo.get(), Qt::Key_Return);
        type(memo.get(), QStringLiteral("12345"));
        QCOMPARE(memo->lines(), (QStringList{QString(250, u'д'), QStringLiteral("123")}));
        QCOMPARE(memo->storedLength(), 255);
    }

    // With 254 places used only one is left, too few for a two-place break, so Return does
    // nothing; of "bc" only one letter fits, giving 255.
    void breakNeedsTwoPlaces() {
        type(memo.get(), QString(254, u'a'));
        QTest::keyClick(memo.get(), Qt::Key_Return);
        QCOMPARE(memo->lines(), QStringList{QString(254, u'a')});
        type(memo.get(), QStringLiteral("bc"));
        QCOMPARE(memo->storedLength(), 255);
    }

    void shiftEnterIsAPlainLineBreak() {
        type(memo.get(), QStringLiteral("a"));
        QTest::keyClick(memo.get(), Qt::Key_Return, Qt::ShiftModifier);
        type(memo.get(), QStringLiteral("b"));
        QCOMPARE(memo->lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // 200 + 2 + 51 = 253. Positions 195 to 205 cover five x, the break and four y, which frees 5 +
    // 2 + 4 = 11 places, so 2 + 11 = 13 z fit. The result is a single line of 195 + 13 + 47 = 255.
    void typingOverASelectionFreesItsPlaces() {
        memo->setLines({QString(200, u'x'), QString(51, u'y')});
        QCOMPARE(memo->storedLength(), 253);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(195);
        cursor.setPosition(205, QTextCursor::KeepAnchor); // five x, the break and four y
        memo->setTextCursor(cursor);
        type(memo.get(), QString(13, u'z'));
        QCOMPARE(memo->storedLength(), 255);
        QCOMPARE(memo->lines(), QStringList{QString(195, u'x') + QString(13, u'z') + QString(47, u'y')});
    }

    void pasting_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("lines");
        // CR LF and a lone CR each become one line break.
        QTest::newRow("windows breaks") << ""
                                        << "a\r\nb\rc" << QStringList{"a", "b", "c"};
        // "12" fills 252 places, the break brings it to 254, and "3" brings it to 255; "45" is
        // cut.
        QTest::newRow("cut to the room left")
            << QString(250, u'x') << "12\n345" << QStringList{QString(250, u'x') + "12", "3"};
        // 254 + 2 would pass 255, so the break is dropped, and nothing after it lands either.
        QTest::newRow("break that does not fit") << QString(254, u'x') << "\nab" << QStringList{QString(254, u'x')};
        // A single character outside the code page refuses the whole paste, not just that
        // character.
        QTest::newRow("outside the code page, refused whole") << "ok"
                                                              << "abc中" << QStringList{"ok"};
    }
    void pasting() {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QStringList, lines);
        // An empty before means no lines at all, not one empty line.
        memo->setLines(before.isEmpty() ? QStringList{} : QStringList{before});
        memo->moveCursor(QTextCursor::End);
        paste(memo.get(), pasted);
        QCOMPARE(memo->lines(), lines);
    }

    void readOnlyMemoTakesNothing() {
        memo->setReadOnly(true);
        type(memo.get(), QStringLiteral("a"));
        QTest::keyClick(memo.get(), Qt::Key_Return);
        QVERIFY(memo->lines().isEmpty());
    }

    void linesRoundTrip_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("inner blank line") << QStringList{"a", "", "b"};
        // U+00A0 must come back as itself through setLines and lines, not as a plain space.
        QTest::newRow("no-break space kept") << QStringList{QStringLiteral("дом\u00A01")};
    }
    void linesRoundTrip() {
        QFETCH(QStringList, lines);
        memo->setLines(lines);
        QCOMPARE(memo->lines(), lines);
    }

    void lineEditPasteOutsideTheCodePageIsRefused() {
        QLineEdit edit;
        edit.setValidator(new editor::Cp1251Validator(&edit));
        edit.show();
        type(&edit, QStringLiteral("ab"));
        // The emoji fails the validator, so the whole paste is refused and the x goes with it.
        paste(&edit, QStringLiteral("x😀"));
        QCOMPARE(edit.text(), QStringLiteral("ab"));
        // These characters pass the validator, so this paste lands whole after "ab".
        paste(&edit, QStringLiteral("«ё»"));
        QCOMPARE(edit.text(), QStringLiteral("ab«ё»"));
    }

    // The address goes out whole: nothing dropped, nothing decoded twice; what a URL cannot carry is
    // percent-encoded and comes back by decoding once.
    void mailtoUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "ivan@mail.ru" << QByteArray("mailto:ivan@mail.ru");
        QTest::newRow("blank inside") << "a b@x.ru" << QByteArray("mailto:a%20b@x.ru");
        // Non-ASCII characters go out as percent-encoded UTF-8 bytes.
        QTest::newRow("cyrillic") << QStringLiteral("я@я.рф") << QByteArray("mailto:%D1%8F@%D1%8F.%D1%80%D1%84");
        // A percent sign that begins no valid escape is itself encoded as %25, so a single decode
        // gives it back.
        QTest::newRow("stray percent") << "a%zz@x" << QByteArray("mailto:a%25zz@x");
        QTest::newRow("angle brackets and quote") << "\"A\" <a@b>" << QByteArray("mailto:%22A%22%20%3Ca@b%3E");
        // The '?' is encoded as %3F, so the URL carries no query and the address can bring in no
        // header fields.
        QTest::newRow("no headers from the address")
            << "a@b?attach=/etc/passwd" << QByteArray("mailto:a@b%3Fattach=/etc/passwd");
        QTest::newRow("no fragment from the address") << "a@b#x" << QByteArray("mailto:a@b%23x");
        // A colon inside the address stays unencoded in the path; the scheme is still mailto.
        QTest::newRow("another scheme inside") << "javascript:x" << QByteArray("mailto:javascript:x");
    }
    void mailtoUrl() {
        QFETCH(QString, address);
        QFETCH(QByteArray, encoded);
        const QUrl url = editor::mailtoUrl(address);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.toEncoded(), encoded);
        QVERIFY(!url.hasQuery() && !url.hasFragment());
        // Decoding the encoded form once must give exactly "mailto:" followed by the address.
        QCOMPARE(QUrl::fromPercentEncoding(url.toEncoded()), QStringLiteral("mailto:") + address);
    }

private:
    std::unique_ptr<editor::AddressMemo> memo;
};

QTEST_MAIN(TestEditorFields)
#include "tst_editor_fields.moc"
