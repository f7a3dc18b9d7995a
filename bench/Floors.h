#pragma once

#include <unicode/coll.h>

#include <memory>
#include <string>
#include <vector>

namespace bench {

// The Russian collator as the list needs it: letters first, letter case only as a tie-break.
std::unique_ptr<icu::Collator> makeRussianCollator();

// The least work that gives the sorted list: one read of the file, the live names decoded from
// code page 1251, an ICU sort key each, one sort of the keys. Returns the number of names.
std::size_t sortedListFloor(const std::string& basePath, const icu::Collator& collator);

// The live names of the file, as stored (code page 1251).
std::vector<std::string> liveNames(const std::string& basePath);

// A plain scan of the captions' bytes for the first one that begins with `prefix` (already lower-case),
// lower-casing byte by byte on the way; -1 when none does.
long scanCaptions(const std::vector<std::string>& captions, const std::string& prefix);

} // namespace bench
