/*
 * Writes a contact list as an abook-format text file for the benchmarks: a fixed header, then one
 * numbered section for each contact whose Deleted is 0. Name and address lines are converted from
 * CP1251 to UTF-8, while e-mails and phone numbers are written unchanged. DataRojd becomes a
 * YYYY-MM-DD date.
 */
#include "AbookFixture.h"

#include "Cp1251.h"
#include "DateNumber.h"
#include "TextRules.h"

#include <QString>

#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

std::string utf8(const std::string& cp1251) {
    return QString::fromStdU16String(contacts::fromCp1251(cp1251)).toStdString();
}

// Joins the non-empty parts with commas: for example, "a", "", "c" gives "a,c", and all-empty
// parts give an empty string, so no email line is written.
std::string joinNonEmpty(const std::string& a, const std::string& b, const std::string& c) {
    std::string text;
    for (const std::string* part : {&a, &b, &c}) {
        if (!part->empty()) {
            text += (text.empty() ? "" : ",") + *part;
        }
    }
    return text;
}

std::string isoDate(double dateNumber) {
    const auto date = contacts::civilFromDateNumber(dateNumber);
    if (!date) {
        return {};
    }
    // Sixteen bytes hold YYYY-MM-DD and its terminator; snprintf truncates rather than overruns.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

void writeEntry(std::ofstream& out, int index, const contacts::ContactRecord& record) {
    const std::vector<std::string> lines = contacts::addressLines(record.Adr);
    out << '[' << index << "]\n";
    out << "name=" << utf8(record.FIO) << '\n';
    if (const std::string mails = joinNonEmpty(record.Mail1, record.Mail2, record.Mail3); !mails.empty()) {
        out << "email=" << mails << '\n';
    }
    // The first line is written as city and the second as address; any lines past the second are
    // dropped.
    if (lines.size() > 1) {
        out << "address=" << utf8(lines[1]) << '\n';
    }
    if (!lines.empty()) {
        out << "city=" << utf8(lines[0]) << '\n';
    }
    const std::pair<const char*, const std::string*> phones[] = {
        {"phone", &record.Tel1}, {"mobile", &record.Tel2}, {"workphone", &record.Tel3}};
    for (const auto& [key, value] : phones) {
        if (!value->empty()) {
            out << key << '=' << *value << '\n';
        }
    }
    // The anniversary line is always written, left empty when the date number does not convert.
    out << "anniversary=" << isoDate(record.DataRojd) << "\n\n";
}

} // namespace

void writeAbookFile(const std::string& path, const std::vector<contacts::ContactRecord>& book) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    out << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n";
    int index = 0;
    for (const contacts::ContactRecord& record : book) {
        // The index counts only written entries, so deleted records leave no gaps in the
        // numbering.
        if (record.Deleted == 0) {
            writeEntry(out, index++, record);
        }
    }
    // Stream errors stick, so this check also catches a failure from any earlier write.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace bench
