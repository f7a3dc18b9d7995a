#pragma once

#include <string>

namespace bench {

// A photograph-like JPEG of the given size: smooth shading with fine noise, so the decoder and the
// resampler see real work (a flat picture would compress to almost nothing), quality 90.
void writeTestJpeg(const std::string& path, int width, int height);

} // namespace bench
