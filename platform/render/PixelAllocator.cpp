#include "platform/render/PixelAllocator.h"

#include <sys/mman.h>

namespace platform {

void faultInPixels(void* block, std::size_t bytes) {
    // Small blocks come resident from the pool. Older kernels refuse the advice: then the pages
    // fault in as they are written.
    if (bytes <= PixelPool::kLargestBlock) return;
#if defined(MADV_POPULATE_WRITE)
    madvise(block, bytes, MADV_POPULATE_WRITE);
#else
    (void)block;
#endif
}

}  // namespace platform
