#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace interchange {

using Sha1Digest = std::array<std::uint8_t, 20>;

// SHA-1 of a whole message, as QCryptographicHash gives it. An export makes a name-based UID for every
// card, and QCryptographicHash's portable code cost as much as the rest of a card; this one uses the
// processor's SHA instructions where it has them.
Sha1Digest sha1(std::string_view message);

// The same by the portable code alone, whatever the processor has.
Sha1Digest sha1Portable(std::string_view message);

// Whether sha1() runs on the processor's SHA instructions here.
bool sha1UsesShaInstructions();

} // namespace interchange
