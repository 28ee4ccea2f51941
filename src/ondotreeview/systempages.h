#pragma once
// Giving the memory of an emptied tree back to the system. Malloc keeps what is freed to it for the
// process, but for the top of its heap, so a tree cleared or destroyed would leave its memory
// resident. Its large pieces (the node records' blocks, the key index's table, long child lists)
// give their pages back before they are freed; the many short child lists, through malloc itself
// once there are enough of them.

#include <cstddef>

namespace OndoTreeView::systempages {

// Pieces smaller than this keep their pages: they span few whole pages, and malloc reuses them.
constexpr std::size_t kReleaseFrom = std::size_t{64} << 10;

// Gives the whole pages inside [at, at + bytes) back to the system at once. The memory stays the
// caller's and reads zero from then on; it is meant for memory about to be freed (or kept empty).
void Release(void* at, std::size_t bytes);

// A tree was emptied: its chunks gave back `chunkBytes` and its child lists freed
// `shortListBytes` to malloc. Malloc keeps those lists, and whatever the tree's growth freed before
// (smaller chunks and index tables replaced by larger ones), for the process; after a very
// large tree, or many short lists, it is asked to give back the free pages it keeps (glibc's
// malloc_trim, which covers the whole process and takes time in proportion; elsewhere nothing
// happens).
constexpr std::size_t kTrimAfterChunks = std::size_t{256} << 20;
constexpr std::size_t kTrimAfterShortLists = std::size_t{8} << 20;
void TreeEmptied(std::size_t chunkBytes, std::size_t shortListBytes);

} // namespace OndoTreeView::systempages
