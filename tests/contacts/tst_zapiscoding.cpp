/*
 * Checks the 728-byte TZapis layout that encodeZapis writes and decodeZapis reads back: each text
 * is a length byte plus a fixed capacity, the date and number are little-endian, and two pad bytes
 * are zero. fullRecord fills several texts to their capacity, so every field's offset shows at
 * once.
 */
#include "TZapis.h"

#include <QtTest>

#include <cstring>

using contacts::TZapis;

namespace {

QByteArray bytesOf(const contacts::ZapisBytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TZapis fullRecord() {
    TZapis zapis;
    zapis.FIO = std::string(150, 'F');
    zapis.DataRojd = 31213.0;
    zapis.Adr = std::string(255, 'A');
    zapis.Mail1 = std::string(50, '1');
    zapis.Mail2 = "m2";
    zapis.Mail3 = "m3";
    zapis.Tel1 = "t1";
    zapis.Tel2 = "t2";
    zapis.Tel3 = std::string(50, '3');
    zapis.Deleted = 0;
    // Four distinct bytes make the stored byte order visible.
    zapis.Nomer = 0x01020304;
    return zapis;
}

} // namespace

class TestZapisCoding : public QObject {
    Q_OBJECT
private slots:
    void surnameAndDateAsStored() {
        TZapis zapis;
        zapis.FIO = "\xC8\xE2\xE0\xED\xEE\xE2"; // Иванов
        zapis.DataRojd = 31213.0;               // 15 June 1985
        zapis.Nomer = 17;
        const QByteArray bytes = bytesOf(contacts::encodeZapis(zapis));
        QCOMPARE(bytes.size(), 728);
        // Length byte 6, then the six name bytes.
        QCOMPARE(bytes.mid(0, 7), QByteArray::fromHex("06C8E2E0EDEEE2"));
        // 31213.0 as a little-endian IEEE 754 double, placed after the pad byte at 151.
        QCOMPARE(bytes.mid(152, 8), QByteArray::fromHex("00000000407BDE40"));
        QCOMPARE(bytes.mid(724, 4), QByteArray::fromHex("11000000"));
    }

    void fieldOffsets() {
        const QByteArray bytes = bytesOf(contacts::encodeZapis(fullRecord()));
        QCOMPARE(static_cast<quint8>(bytes[0]), quint8(150));
        QCOMPARE(static_cast<quint8>(bytes[160]), quint8(255));
        // Each short text field takes 51 bytes, its length byte plus 50, so Mail2 starts at 416 +
        // 51 = 467.
        QCOMPARE(static_cast<quint8>(bytes[416]), quint8(50));
        QCOMPARE(bytes.mid(467, 3), QByteArray("\x02m2", 3));
        QCOMPARE(bytes.mid(518, 3), QByteArray("\x02m3", 3));
        QCOMPARE(bytes.mid(569, 3), QByteArray("\x02t1", 3));
        QCOMPARE(bytes.mid(620, 3), QByteArray("\x02t2", 3));
        QCOMPARE(static_cast<quint8>(bytes[671]), quint8(50));
        QCOMPARE(bytes.mid(724, 4), QByteArray::fromHex("04030201"));
        // the two alignment bytes are written as zero, so equal records give equal files
        QCOMPARE(static_cast<quint8>(bytes[151]), quint8(0));
        QCOMPARE(static_cast<quint8>(bytes[723]), quint8(0));
    }

    void roundTrip() {
        const TZapis zapis = fullRecord();
        const auto bytes = contacts::encodeZapis(zapis);
        QVERIFY(contacts::decodeZapis(bytes) == zapis);
    }

    void textsLongerThanTheirFieldAreCut_data() {
        QTest::addColumn<int>("fioLength");
        QTest::addColumn<int>("storedLength");
        QTest::newRow("exactly 150") << 150 << 150;
        QTest::newRow("151 cut to 150") << 151 << 150;
        QTest::newRow("empty") << 0 << 0;
    }
    void textsLongerThanTheirFieldAreCut() {
        QFETCH(int, fioLength);
        QFETCH(int, storedLength);
        TZapis zapis;
        zapis.FIO = std::string(static_cast<std::size_t>(fioLength), 'x');
        // Sixty bytes go into Mail1, so every row also checks that it is cut to 50.
        zapis.Mail1 = std::string(60, 'm');
        const auto bytes = contacts::encodeZapis(zapis);
        QCOMPARE(int(bytes[0]), storedLength);
        QCOMPARE(int(bytes[416]), 50);
        QCOMPARE(bytes[151], std::uint8_t(0)); // the 151st character never reaches the file
        QCOMPARE(contacts::decodeZapis(bytes).FIO.size(), std::size_t(storedLength));
    }

    // A length byte above its field's capacity is read as that capacity, so only the capacity's
    // bytes are taken.
    void lengthByteAboveCapacityTakesTheCapacity() {
        contacts::ZapisBytes bytes{};
        std::memset(bytes.data(), 'z', bytes.size());
        bytes[0] = 255;   // FIO capacity 150
        bytes[416] = 255; // Mail1 capacity 50
        bytes[160] = 255; // Adr capacity 255: exact
        const TZapis zapis = contacts::decodeZapis(bytes);
        QCOMPARE(zapis.FIO.size(), std::size_t(150));
        QCOMPARE(zapis.Mail1.size(), std::size_t(50));
        QCOMPARE(zapis.Adr.size(), std::size_t(255));
    }

    void freeRecordIsZeroButDeleted() {
        const auto bytes = contacts::encodeZapis(contacts::freeZapis());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // A free record is all zero except the Deleted byte, which is 1.
            QCOMPARE(int(bytes[i]), i == contacts::kDeletedOffset ? 1 : 0);
        }
    }

    void bytesAfterTheLengthAreIgnored() {
        contacts::ZapisBytes bytes{};
        bytes[0] = 2;
        bytes[1] = 'A';
        bytes[2] = 'B';
        bytes[3] = 'C'; // left over from a longer name
        // Decoding takes only as many bytes as the length byte says.
        QCOMPARE(contacts::decodeZapis(bytes).FIO, std::string("AB"));
    }
};

QTEST_APPLESS_MAIN(TestZapisCoding)
#include "tst_zapiscoding.moc"
