#include "Sha1.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace interchange;

namespace {

QByteArray bytesOf(const Sha1Digest& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
}

// `length` bytes of a repeating pattern of `seed` bytes, so every length sees a different message.
QByteArray message(const QByteArray& seed, int length) {
    QByteArray text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>(seed[i % seed.size()] + i / seed.size());
    }
    return text;
}

} // namespace

class Sha1Test : public QObject {
    Q_OBJECT

private slots:
    void knownDigest() {
        QCOMPARE(bytesOf(sha1("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(bytesOf(sha1Portable("")).toHex(), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    }

    // Every length from nothing to several blocks, so the end lands at each place of a block (one padded
    // block or two) and whole blocks go through before it; both ways give QCryptographicHash's digest.
    void sameAsQtAtEveryLength_data() {
        QTest::addColumn<QByteArray>("seed");
        QTest::newRow("zeros") << QByteArray(1, '\0');
        QTest::newRow("all ones") << QByteArray(1, '\xFF');
        QTest::newRow("ASCII") << QByteArray("7/Anna Petrova ");
        QTest::newRow("Cyrillic UTF-8") << QStringLiteral("Щёкина Алёна").toUtf8();
    }

    void sameAsQtAtEveryLength() {
        QFETCH(QByteArray, seed);
        for (int length = 0; length <= 300; ++length) {
            const QByteArray text = message(seed, length);
            const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
            const QByteArray expected = QCryptographicHash::hash(text, QCryptographicHash::Sha1);
            QCOMPARE(bytesOf(sha1Portable(view)), expected);
            QCOMPARE(bytesOf(sha1(view)), expected);
        }
        if (!sha1UsesShaInstructions()) {
            qInfo("this processor has no SHA instructions: only the portable code was compared");
        }
    }
};

QTEST_GUILESS_MAIN(Sha1Test)
#include "tst_sha1.moc"
