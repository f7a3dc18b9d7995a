#pragma once

#include <span>
#include <string_view>

namespace bench {

// Russian name parts (UTF-16) from which the fixture builds its contacts: the male and female forms
// stand at the same index, so one pick gives a consistent full name of either gender.
struct NamePair {
    std::u16string_view male;
    std::u16string_view female;
};

std::span<const NamePair> surnames();
std::span<const NamePair> patronymics();
std::span<const std::u16string_view> maleFirstNames();
std::span<const std::u16string_view> femaleFirstNames();
std::span<const std::u16string_view> streets();
std::span<const std::u16string_view> towns();

} // namespace bench
