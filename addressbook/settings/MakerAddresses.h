#pragma once

#include "ProgramIdentity.h"

namespace settings {

// The maker's addresses shown and opened by the About box; kept here and nowhere else.
inline constexpr char kMakerWebAddress[] = "https://vellumar.example.org";
inline constexpr char kMakerWebText[] = "vellumar.example.org";
inline constexpr char kMakerMailAddress[] = "support@vellumar.example.org";

// The subject the mail program puts into a new message to the maker.
inline constexpr char kMakerMailSubject[] = "Vellumar v" VELLUMAR_VERSION;

} // namespace settings
