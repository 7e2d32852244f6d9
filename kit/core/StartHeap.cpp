#include "kit/core/StartHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kit::StartHeap {

namespace {

// About what the first screen allocates before its first frame.
constexpr std::size_t kReady = std::size_t(6) << 20;
// The system's huge page; only whole, aligned ones can back memory.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks below this size (a picture, the backing store) come from the heap rather than
// each from a mapping of its own, which would be faulted in page by page; free space at
// the heap's top goes back to the system only beyond the second size. Both stay within
// what the allocator reaches by itself once large blocks have come and gone.
constexpr std::size_t kLargestFromHeap = std::size_t(16) << 20;
constexpr std::size_t kKeptAtTop = std::size_t(16) << 20;

}  // namespace

void prepare()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps its own heap.
    return;
#else
    mallopt(M_MMAP_THRESHOLD, int(kLargestFromHeap));
    mallopt(M_TRIM_THRESHOLD, int(kKeptAtTop));
    // A block grows the heap by the ready part and a huge page more, so that whole huge
    // pages cover the ready part wherever the heap ends now; freed, it stays as the top.
    void* block = std::malloc(kReady + kHugePage);
    if (!block)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Only when the block came from the program break's own heap.
    if (end > begin && end - begin <= 2 * (kReady + kHugePage)) {
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = begin & ~(page - 1);
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
        // The first allocations land below the first whole huge page, where each page
        // would be faulted in on its own: that part is filled in one call instead.
        const std::uintptr_t firstHuge = (from + kHugePage - 1) & ~(kHugePage - 1);
        if (firstHuge > from && firstHuge <= end)
            madvise(reinterpret_cast<void*>(from), firstHuge - from, MADV_POPULATE_WRITE);
    }
    std::free(block);
#endif
}

}  // namespace kit::StartHeap
