#pragma once

namespace photoimport {

// Starts the decoder library and locks it down: a security policy that allows reading the eleven picture
// formats (and BMP3/JPEG writing) and nothing else, no delegate programs, and resource limits, so that
// a hostile or huge file ends in an error instead of a started program or exhausted memory.
// Call once at program start before any picture is read; later calls do nothing. Throws
// std::runtime_error when the policy cannot be set, because reading pictures without it is not safe.
void initializePhotoDecoder();

} // namespace photoimport
