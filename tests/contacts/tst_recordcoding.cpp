/*
 * Tests encodeRecord and decodeRecord, which map a ContactRecord to a 728-byte image. Each text
 * field is a length byte followed by room for its capacity; the date is an 8-byte double at 152,
 * Deleted is one byte at 722, and Nomer is a 4-byte integer at 724, with both numbers
 * little-endian. The tests cover field offsets, cutting texts that are too long, clamping length
 * bytes above a capacity, and the free-slot image. They also check that viewRecord reads the same
 * fields from either the bytes or a record.
 */
#include "ContactRecord.h"

#include <QtTest>

#include <cstring>

using contacts::ContactRecord;

namespace {

// Copies the image into a QByteArray so tests can compare ranges with mid.
QByteArray bytesOf(const contacts::RecordImage& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Fills FIO, Adr, Mail1 and Tel3 to their capacities of 150, 255, 50 and 50, and gives Nomer four
// distinct bytes so their order in the file shows.
ContactRecord fullRecord() {
    ContactRecord record;
    record.FIO = std::string(150, 'F');
    record.DataRojd = 31213.0;
    record.Adr = std::string(255, 'A');
    record.Mail1 = std::string(50, '1');
    record.Mail2 = "m2";
    record.Mail3 = "m3";
    record.Tel1 = "t1";
    record.Tel2 = "t2";
    record.Tel3 = std::string(50, '3');
    record.Deleted = 0;
    record.Nomer = 0x01020304;
    return record;
}

} // namespace

class TestRecordCoding : public QObject {
    Q_OBJECT
private slots:
    void surnameAndDateAsStored() {
        ContactRecord record;
        record.FIO = "\xC8\xE2\xE0\xED\xEE\xE2"; // Иванов
        record.DataRojd = 31213.0;               // 15 June 1985
        record.Nomer = 17;
        const QByteArray bytes = bytesOf(contacts::encodeRecord(record));
        QCOMPARE(bytes.size(), 728);
        // Length 6, then the six code page 1251 bytes unchanged.
        QCOMPARE(bytes.mid(0, 7), QByteArray::fromHex("06C8E2E0EDEEE2"));
        QCOMPARE(bytes.mid(152, 8), QByteArray::fromHex("00000000407BDE40"));
        // 17 is 0x11, stored lowest byte first.
        QCOMPARE(bytes.mid(724, 4), QByteArray::fromHex("11000000"));
    }

    void fieldOffsets() {
        const QByteArray bytes = bytesOf(contacts::encodeRecord(fullRecord()));
        // FIO's length byte is at 0 with room 1 to 150, gap byte 151, date 152 to 159, Adr from
        // 160 to 415, then Mail1 to Tel3 take 51 bytes each: 416, 467, 518, 569, 620, 671.
        QCOMPARE(static_cast<quint8>(bytes[0]), quint8(150));
        QCOMPARE(static_cast<quint8>(bytes[160]), quint8(255));
        QCOMPARE(static_cast<quint8>(bytes[416]), quint8(50));
        QCOMPARE(bytes.mid(467, 3), QByteArray("\x02m2", 3));
        QCOMPARE(bytes.mid(518, 3), QByteArray("\x02m3", 3));
        QCOMPARE(bytes.mid(569, 3), QByteArray("\x02t1", 3));
        QCOMPARE(bytes.mid(620, 3), QByteArray("\x02t2", 3));
        QCOMPARE(static_cast<quint8>(bytes[671]), quint8(50));
        // 0x01020304 is stored lowest byte first.
        QCOMPARE(bytes.mid(724, 4), QByteArray::fromHex("04030201"));
        // the two alignment bytes are written as zero, so equal records give equal files
        QCOMPARE(static_cast<quint8>(bytes[151]), quint8(0));
        QCOMPARE(static_cast<quint8>(bytes[723]), quint8(0));
    }

    void roundTrip() {
        const ContactRecord record = fullRecord();
        const auto bytes = contacts::encodeRecord(record);
        QVERIFY(contacts::decodeRecord(bytes) == record);
    }

    void textsLongerThanTheirFieldAreCut_data() {
        QTest::addColumn<int>("fioLength");
        QTest::addColumn<int>("storedLength");
        QTest::newRow("exactly 150") << 150 << 150;
        // One character over is cut, and the length byte says 150.
        QTest::newRow("151 cut to 150") << 151 << 150;
        QTest::newRow("empty") << 0 << 0;
    }
    void textsLongerThanTheirFieldAreCut() {
        QFETCH(int, fioLength);
        QFETCH(int, storedLength);
        ContactRecord record;
        record.FIO = std::string(static_cast<std::size_t>(fioLength), 'x');
        // Mail1 with 60 characters is cut to its 50 as well, which its length byte at 416 shows.
        record.Mail1 = std::string(60, 'm');
        const auto bytes = contacts::encodeRecord(record);
        QCOMPARE(int(bytes[0]), storedLength);
        QCOMPARE(int(bytes[416]), 50);
        QCOMPARE(bytes[151], std::uint8_t(0)); // the 151st character never reaches the file
        QCOMPARE(contacts::decodeRecord(bytes).FIO.size(), std::size_t(storedLength));
    }

    void lengthByteAboveCapacityTakesTheCapacity() {
        contacts::RecordImage bytes{};
        std::memset(bytes.data(), 'z', bytes.size());
        // Length bytes above the capacity decode to the capacity rather than failing or reading
        // into the next field.
        bytes[0] = 255;   // FIO capacity 150
        bytes[416] = 255; // Mail1 capacity 50
        bytes[160] = 255; // Adr capacity 255: exact
        const ContactRecord record = contacts::decodeRecord(bytes);
        QCOMPARE(record.FIO.size(), std::size_t(150));
        QCOMPARE(record.Mail1.size(), std::size_t(50));
        QCOMPARE(record.Adr.size(), std::size_t(255));
    }

    void freeRecordIsZeroButDeleted() {
        const auto bytes = contacts::encodeRecord(contacts::freeSlotRecord());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Only the Deleted byte is 1; every other byte, the two gap bytes included, is zero.
            QCOMPARE(int(bytes[i]), i == contacts::kDeletedOffset ? 1 : 0);
        }
    }

    void bytesAfterTheLengthAreIgnored() {
        contacts::RecordImage bytes{};
        bytes[0] = 2;
        bytes[1] = 'A';
        bytes[2] = 'B';
        bytes[3] = 'C'; // left over from a longer name
        // Only as many bytes as the length byte says are taken; the rest of the field's room is
        // ignored.
        QCOMPARE(contacts::decodeRecord(bytes).FIO, std::string("AB"));
    }

    // A pass that writes slots out reads their fields in place; it must see what decodeRecord gives.
    void viewOfTheBytesIsTheDecodedRecord_data() {
        QTest::addColumn<QByteArray>("image");
        const auto imageOf = [](const contacts::RecordImage& bytes) { return bytesOf(bytes); };
        // Starts all 'z', so every field has characters beyond its length byte.
        QByteArray overCapacity(static_cast<qsizetype>(contacts::kRecordSize), 'z');
        overCapacity[0] = '\xFF';   // FIO: cut to its capacity
        overCapacity[160] = '\xFF'; // Adr: exactly its capacity
        overCapacity[416] = '\x33'; // Mail1: 51, one above
        overCapacity[671] = '\x00'; // Tel3: empty
        QByteArray everyByte(static_cast<qsizetype>(contacts::kRecordSize), '\0');
        // 7 shares no factor with 256, so any 256 consecutive positions take all 256 values, and
        // the 728 bytes hold each value at least twice.
        for (qsizetype i = 0; i < everyByte.size(); ++i) {
            everyByte[i] = static_cast<char>((i * 7 + 3) % 256);
        }
        QTest::newRow("full record") << imageOf(contacts::encodeRecord(fullRecord()));
        QTest::newRow("free slot") << imageOf(contacts::encodeRecord(contacts::freeSlotRecord()));
        QTest::newRow("length bytes above the capacity") << overCapacity;
        QTest::newRow("every byte value somewhere") << everyByte;
    }
    void viewOfTheBytesIsTheDecodedRecord() {
        QFETCH(QByteArray, image);
        contacts::RecordImage bytes{};
        std::memcpy(bytes.data(), image.constData(), bytes.size());
        const ContactRecord record = contacts::decodeRecord(bytes);
        // Both views, one over the raw image and one over the decoded record, must match the
        // decoded record field for field.
        for (const contacts::RecordView& view : {contacts::viewRecord(bytes), contacts::viewRecord(record)}) {
            QCOMPARE(view.FIO, std::string_view(record.FIO));
            // The date is compared by its bytes because a NaN never compares equal to itself.
            QCOMPARE(std::memcmp(&view.DataRojd, &record.DataRojd, sizeof(double)), 0); // NaN too
            QCOMPARE(view.Adr, std::string_view(record.Adr));
            QCOMPARE(view.Mail1, std::string_view(record.Mail1));
            QCOMPARE(view.Mail2, std::string_view(record.Mail2));
            QCOMPARE(view.Mail3, std::string_view(record.Mail3));
            QCOMPARE(view.Tel1, std::string_view(record.Tel1));
            QCOMPARE(view.Tel2, std::string_view(record.Tel2));
            QCOMPARE(view.Tel3, std::string_view(record.Tel3));
            QCOMPARE(view.Deleted, record.Deleted);
            QCOMPARE(view.Nomer, record.Nomer);
        }
    }
};

QTEST_APPLESS_MAIN(TestRecordCoding)
#include "tst_recordcoding.moc"
