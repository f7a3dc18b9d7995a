/*
 * Checks the conversion between UTF-16 text and code page 1251 bytes. It covers sample texts in
 * both directions and refusal with the position of the first character the code page cannot hold.
 * It also covers a round trip of all 256 byte values and agreement with the ICU converter for each
 * byte.
 */
#include "Cp1251.h"

#include <QtTest>

#include <unicode/ucnv.h>

class TestCp1251 : public QObject {
    Q_OBJECT
private slots:
    void encodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Иванов") << QString("Иванов") << QByteArray::fromHex("C8E2E0EDEEE2");
        QTest::newRow("ASCII") << QString("a@b.ru +7") << QByteArray("a@b.ru +7");
        QTest::newRow("euro") << QString("€") << QByteArray::fromHex("88");
        QTest::newRow("numero") << QString("№") << QByteArray::fromHex("B9");
        QTest::newRow("Ё and ё") << QString("Ёё") << QByteArray::fromHex("A8B8");
        QTest::newRow("no-break space") << QString(QChar(0xA0)) << QByteArray::fromHex("A0");
        QTest::newRow("CR LF") << QString("\r\n") << QByteArray("\r\n");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encodes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::string encoded = contacts::toCp1251(text.toStdU16String());
        // Each row is then decoded back, so every sample must come out as the same text.
        QCOMPARE(QByteArray::fromStdString(encoded), bytes);
        const std::u16string decoded = contacts::fromCp1251(encoded);
        QCOMPARE(QString::fromStdU16String(decoded), text);
    }

    void refusesWithPosition_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("Han") << QString("漢") << 0;
        QTest::newRow("after Cyrillic") << QString("Ив漢") << 2;
        // The emoji takes two UTF-16 units, at 2 and 3; positions count UTF-16 units, so the
        // expected position is 2.
        QTest::newRow("emoji (surrogate pair)") << QString("ab") + QString::fromUtf8("\xF0\x9F\x98\x80") << 2;
        QTest::newRow("Latin with accent") << QString("José") << 3;
        // U+FFFD has no byte in the code page and is refused like any other such character.
        QTest::newRow("replacement char") << QString(QChar(0xFFFD)) << 0;
    }
    void refusesWithPosition() {
        QFETCH(QString, text);
        QFETCH(int, position);
        const std::u16string u16 = text.toStdU16String();
        // firstNonCp1251 and the exception must agree on the position, counted in UTF-16 units
        // from 0.
        QCOMPARE(contacts::firstNonCp1251(u16), std::optional<std::size_t>(static_cast<std::size_t>(position)));
        try {
            // The conversion throws Cp1251Error instead of putting a substitute byte in the
            // output.
            contacts::toCp1251(u16);
            QFAIL("the conversion substituted a character");
        } catch (const contacts::Cp1251Error& error) {
            QCOMPARE(error.position(), static_cast<std::size_t>(position));
        }
    }

    void everyByteSurvivesARoundTrip() {
        std::string all;
        for (int byte = 0; byte < 256; ++byte) {
            all.push_back(static_cast<char>(byte));
        }
        // Each byte decodes to exactly one UTF-16 unit, and encoding gives the same 256 bytes
        // back, so decoding never yields text that firstNonCp1251 refuses.
        const std::u16string text = contacts::fromCp1251(all);
        QCOMPARE(text.size(), all.size());
        QCOMPARE(contacts::toCp1251(text), all);
        QVERIFY(!contacts::firstNonCp1251(text).has_value());
    }

    // Every byte reads as the system's converter for code page 1251 reads it; the one byte the code
    // page leaves undefined (converters differ on it) reads as U+0098.
    void everyByteAsTheSystemConverterReadsIt() {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-1251", &status);
        QVERIFY(converter != nullptr && U_SUCCESS(status));
        // With the stop callback, a byte ICU cannot map reports an error instead of a substitute
        // character, so only real mappings are compared.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int byte = 0; byte < 256; ++byte) {
            const char source = static_cast<char>(byte);
            UChar expected[4] = {};
            UErrorCode one = U_ZERO_ERROR;
            // Resets the converter for each byte so that no state or error from the previous byte
            // carries over.
            ucnv_reset(converter);
            const int32_t length = ucnv_toUChars(converter, expected, 4, &source, 1, &one);
            const std::u16string ours = contacts::fromCp1251(std::string(1, source));
            if (byte == 0x98) {
                QCOMPARE(ours, std::u16string(1, u'\u0098'));
                continue;
            }
            QVERIFY2(U_SUCCESS(one) && length == 1, qPrintable(QString::number(byte, 16)));
            QCOMPARE(static_cast<int>(ours.at(0)), static_cast<int>(expected[0]));
        }
        ucnv_close(converter);
    }
};

QTEST_APPLESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
