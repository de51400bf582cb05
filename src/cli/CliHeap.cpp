#include "CliHeap.h"

#include <cstdint>
#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Cli {

void prepareHeap()
{
#if defined(__GLIBC__) && defined(__linux__)
    // Blocks up to 32 MB come from the heap rather than a mapping of their own (a mapping
    // is handed back when freed and its pages fault in again for the next block), the
    // heap is not trimmed as it shrinks, and it grows by 64 MB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // Grow it now, and ask for large pages on the whole 2 MB spans of the new part. Where
    // the heap cannot grow (the allocation is then mapped) nothing is asked.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // (Volatile: a block that is never used may be left out of the program.)
    void *volatile block = std::malloc(1 << 20);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (before + large - 1) & ~(large - 1);
    const std::uintptr_t to = after & ~(large - 1);
    if (before != std::uintptr_t(-1) && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
#endif
}

} // namespace Cli
