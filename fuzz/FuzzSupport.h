#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// A private folder for this fuzzing process, made once; files of one input are written over.
const std::string& workFolder();

// Writes the bytes to the file at `path`, replacing what was there.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Starts an offscreen application once, for the targets whose code needs widgets or fonts.
void startApplication();

} // namespace fuzzing
