#include "PictureMemory.h"

#include <Magick++.h>

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

namespace photoimport {

void* acquirePictureMemory(std::size_t size, std::size_t alignment) {
    const bool large = size >= kLargeBlockBytes;
    void* block = nullptr;
    if (posix_memalign(&block, large ? std::max(alignment, kHugePageBytes) : alignment, size) != 0) {
        return nullptr;
    }
    if (large) {
        // Only a hint: where the kernel has no huge pages to give, the block works in small ones.
        ::madvise(block, size / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
    }
    return block;
}

void releasePictureMemory(void* block) {
    std::free(block);
}

void installPictureMemory() {
    MagickCore::SetMagickAlignedMemoryMethods(acquirePictureMemory, releasePictureMemory);
}

} // namespace photoimport
