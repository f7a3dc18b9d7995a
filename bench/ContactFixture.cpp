/*
 * Generates a deterministic address book and writes it as raw slots. makeBook draws every contact
 * from one seeded generator, so each field depends on all the draws before it: adding, removing or
 * reordering a draw in any helper changes every later contact. Names and addresses are built as
 * UTF-16 and converted to code page 1251 bytes, the form the records store.
 */
#include "ContactFixture.h"

#include "NameLists.h"

#include "Cp1251.h"
#include "DateNumber.h"

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace bench {
namespace {

using Random = std::mt19937; // its sequence is fixed by the standard, so every run builds the same book

// Both bounds are inclusive, so every entry of the list can be picked, the last one included.
template <typename T> const T& pick(std::span<const T> list, Random& random) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
}

std::string bytesOf(const std::u16string& text) {
    return contacts::toCp1251(text);
}

std::string fullName(Random& random) {
    // The sex is drawn first and decides which forms of surname and patronymic are used, so the
    // three name parts agree.
    const bool female = random() % 2 == 1;
    const NamePair& surname = pick(surnames(), random);
    const NamePair& patronymic = pick(patronymics(), random);
    const std::u16string_view first = pick(female ? femaleFirstNames() : maleFirstNames(), random);
    std::u16string text(female ? surname.female : surname.male);
    text += u' ';
    text += first;
    text += u' ';
    text += female ? patronymic.female : patronymic.male;
    return bytesOf(text);
}

std::string digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>('0' + random() % 10);
    }
    return text;
}

std::string phone(Random& random) {
    return "+7 (9" + digits(random, 2) + ") " + digits(random, 3) + "-" + digits(random, 2) + "-" + digits(random, 2);
}

std::string mail(Random& random, int index) {
    static constexpr std::array<const char*, 5> kHosts{"mail.ru", "yandex.ru", "gmail.com", "rambler.ru", "list.ru"};
    // The live index in the user name separates contacts; two random digits and a drawn host
    // follow it.
    return "user" + std::to_string(index) + "." + digits(random, 2) + "@" + kHosts[random() % kHosts.size()];
}

std::string address(Random& random) {
    std::u16string text = u"Россия, " + std::u16string(pick(towns(), random)) + u"\r\n";
    text += std::u16string(pick(streets(), random)) + u", д. ";
    // House numbers run from 1 to 120 and flat numbers from 1 to 300. Both are ASCII digits, so
    // widening each char to UTF-16 is exact.
    const std::string house = std::to_string(1 + random() % 120);
    const std::string flat = std::to_string(1 + random() % 300);
    text += std::u16string(house.begin(), house.end()) + u", кв. " + std::u16string(flat.begin(), flat.end());
    return bytesOf(text);
}

double birthDate(Random& random, int index, const BookShape& shape) {
    const int year = 1940 + static_cast<int>(random() % 66);
    const int every = shape.birthdayTodayEvery;
    // With every = 500, live indices 0 to 5, 500 to 505 and so on get birthdays from today to five
    // days ahead; index 503 falls three days after today.
    if (every > 0 && index % every < 6) {
        // Today and the next days of this month; a day past the month's end would be no date.
        const QDate day = shape.today.addDays(index % every);
        // 29 February would be no date in most of the drawn years, so it becomes the 28th.
        const QDate date(year, day.month(), day.month() == 2 && day.day() == 29 ? 28 : day.day());
        return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
    }
    const QDate date = QDate(year, 1, 1).addDays(static_cast<qint64>(random() % 365));
    return contacts::dateNumberFromCivil({date.year(), date.month(), date.day()});
}

contacts::ContactRecord liveContact(Random& random, int index, std::int32_t slot, const BookShape& shape) {
    contacts::ContactRecord record;
    record.FIO = fullName(random);
    record.DataRojd = birthDate(random, index, shape);
    record.Adr = address(random);
    std::array<std::string*, 3> mails{&record.Mail1, &record.Mail2, &record.Mail3};
    std::array<std::string*, 3> phones{&record.Tel1, &record.Tel2, &record.Tel3};
    // Zero to three mails and one to three phones; the unused fields keep the default record's
    // values.
    const auto mailCount = random() % 4;
    const auto phoneCount = 1 + random() % 3;
    for (unsigned i = 0; i < mailCount; ++i) {
        *mails[i] = mail(random, index);
    }
    for (unsigned i = 0; i < phoneCount; ++i) {
        *phones[i] = phone(random);
    }
    // Nomer is the slot, which counts free slots too, while index counts only live contacts.
    record.Nomer = slot;
    return record;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForWriting(const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

void writeOrThrow(std::FILE* file, const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file) != size) {
        throw std::runtime_error("fixture write failed");
    }
}

} // namespace

std::vector<contacts::ContactRecord> makeBook(const BookShape& shape) {
    Random random(20261215);
    std::vector<contacts::ContactRecord> book;
    // Leaves room for the free slots: 100,000 live contacts fill 111,111 slots, and the reserve is
    // 111,112.
    book.reserve(static_cast<std::size_t>(shape.liveContacts) * 10 / 9 + 1);
    int live = 0;
    while (live < shape.liveContacts) {
        const auto slot = static_cast<std::int32_t>(book.size());
        // Slots 9, 19, 29 and so on are free. A free slot consumes no draws, so the live contacts
        // are the same with or without free slots except for their slot numbers.
        if (shape.withFreeSlots && slot % 10 == 9) {
            book.push_back(contacts::freeSlotRecord());
            continue;
        }
        book.push_back(liveContact(random, live, slot, shape));
        ++live;
    }
    return book;
}

void writeBaseFile(const std::string& path, const std::vector<contacts::ContactRecord>& book) {
    // "wb" truncates any existing file, and the File handle closes it when the function returns or
    // throws.
    const File file = openForWriting(path);
    for (const contacts::ContactRecord& record : book) {
        const contacts::RecordImage bytes = contacts::encodeRecord(record);
        writeOrThrow(file.get(), bytes.data(), bytes.size());
    }
}

} // namespace bench
