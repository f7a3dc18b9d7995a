#!/usr/bin/python3
"""Writes a small Base.dat for the end-to-end run: one contact born today (in an earlier year),
one deleted slot with today's date, one contact born in another month."""
import datetime
import struct
import sys

RECORD_SIZE = 728
EPOCH = datetime.date(1899, 12, 30)


def short_string(text, capacity):
    data = text.encode("cp1251")[:capacity]
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def record(fio, born, deleted, nomer):
    body = short_string(fio, 150) + b"\0" + struct.pack("<d", float((born - EPOCH).days))
    body += short_string("", 255) + b"".join(short_string("", 50) for _ in range(6))
    body += bytes([deleted]) + b"\0" + struct.pack("<i", nomer)
    assert len(body) == RECORD_SIZE
    return body


def main(path):
    today = datetime.date.today()
    born = datetime.date(1980, today.month, today.day)  # 1980 is a leap year: 29 February exists
    other_month = datetime.date(1985, today.month % 12 + 1, 1)
    with open(path, "wb") as out:
        out.write(record("Иванов Иван Иванович", born, 0, 0))
        out.write(record("Удалённый Контакт", born, 1, 0))
        out.write(record("Петров Пётр", other_month, 0, 2))


if __name__ == "__main__":
    main(sys.argv[1])
