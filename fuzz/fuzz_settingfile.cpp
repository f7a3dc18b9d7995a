// "Setting.dat" of any content: reading never fails on a file that is there, and a write followed by a
// read gives back what was written, whatever followed the first record.

#include "FuzzSupport.h"

#include "SettingFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::workFolder() + "Setting.dat";
    fuzzing::writeFile(path, data, size);
    const auto read = settings::readSettingFile(path);
    if (read.has_value() != (size >= 2)) {
        std::abort();
    }
    const settings::SettingRecord written{size > 0 && (data[0] & 1) != 0, size > 0 && (data[0] & 2) != 0};
    if (!settings::writeSettingFile(path, written)) {
        std::abort();
    }
    const auto again = settings::readSettingFile(path);
    if (!again || again->Vkl != written.Vkl || again->No != written.No) {
        std::abort();
    }
    return 0;
}
