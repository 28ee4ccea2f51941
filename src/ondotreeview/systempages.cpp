// Pages given back to the system (systempages.h).
//
// Decisions: pages are given back with madvise(MADV_DONTNEED) on private anonymous memory, which
// keeps the range mapped and refills it with zero pages if it is touched again, so the allocator
// that owns the memory may write its bookkeeping there after the caller frees it. Where there is no
// madvise the pages stay.

#include "ondotreeview/systempages.h"

#include <cstdint>

#if defined(__unix__) || defined(__APPLE__)
#define TVD_HAVE_MADVISE 1
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace OndoTreeView::systempages {

void Release(void* at, std::size_t bytes) {
#if TVD_HAVE_MADVISE
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The whole pages inside the block, found by offsets from its start.
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t lead = (page - start % page) % page;
    if (bytes <= lead)
        return;
    const std::uintptr_t whole = (bytes - lead) / page * page;
    if (whole > 0)
        madvise(static_cast<char*>(at) + lead, whole, MADV_DONTNEED);
#else
    (void)at;
    (void)bytes;
#endif
}

void TreeEmptied(std::size_t chunkBytes, std::size_t shortListBytes) {
#if defined(__GLIBC__)
    if (chunkBytes >= kTrimAfterChunks || shortListBytes >= kTrimAfterShortLists)
        malloc_trim(0);
#else
    (void)chunkBytes;
    (void)shortListBytes;
#endif
}

} // namespace OndoTreeView::systempages
