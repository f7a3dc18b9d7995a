#pragma once

#include <cstddef>

namespace photoimport {

// A decoded camera photograph takes about a hundred megabytes, which the decoder writes once from end to
// end. In pages of 4 KiB that is some 25,000 faults into the kernel, on a virtual machine a third of the
// whole import; the same block in huge pages of 2 MiB takes fifty.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Smaller blocks stay where the allocator puts them: a huge page only pays off over several.
inline constexpr std::size_t kLargeBlockBytes = 2 * kHugePageBytes;

// The decoder's aligned blocks (the picture's pixels among them): a large block starts on a huge-page
// boundary and asks the kernel for huge pages where it offers them (transparent huge pages on request);
// any block is released with free(), as the decoder's own allocator would, so a block taken before these
// functions were installed is released as it should be. Null when there is no memory.
void* acquirePictureMemory(std::size_t size, std::size_t alignment);
void releasePictureMemory(void* block);

// Gives the decoder the two functions above for its aligned blocks. Called by initializePhotoDecoder().
void installPictureMemory();

} // namespace photoimport
