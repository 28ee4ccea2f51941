// The node records' chunks (nodeslab.h): handing out and taking back room, and the chunks' lives,
// shared by the tree and the records that node handles still hold.

#include "ondotreeview/nodeslab.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer a freed record's room is poisoned but for the link to the next one, so
// a use of a record after its last reference went is still caught.
#define TVD_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define TVD_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define TVD_POISON(at, bytes) ((void)(at), (void)(bytes))
#define TVD_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace OndoTreeView {
namespace {

// A chunk is aligned to its size, so a record finds its chunk's header from its own address.
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

} // namespace

// The header at the start of every chunk. `records` counts the records handed out and not freed:
// the chunk goes when it reaches zero after its tree went, or when the tree trims it (its freed
// rooms waiting on the tree's lists count for nothing).
struct NodeSlab::Chunk {
    NodeSlab* slab; // null once the tree went
    std::uint32_t records;
    std::uint32_t number; // its place in the tree's list: the high bits of its records' ids
};

namespace {

constexpr std::size_t kHeaderBytes = (sizeof(void*) * 2 + 15) / 16 * 16;

} // namespace

NodeSlab::~NodeSlab() {
    Trim();
    Detach();
}

NodeSlab::Chunk* NodeSlab::NewChunk() {
    void* memory = ::operator new (kChunkBytes, std::align_val_t{kChunkBytes});
    auto number = static_cast<std::uint32_t>(m_chunks.size());
    if (!m_spare.empty()) {
        number = m_spare.back();
        m_spare.pop_back();
    } else if (m_chunks.size() >> (32 - kOffsetBits)) {
        // Every id's chunk number is taken: 32 GiB of records in one tree.
        ::operator delete (memory, std::align_val_t{kChunkBytes});
        throw std::bad_alloc();
    }
    auto* chunk = new (memory) Chunk{this, 0, number};
    if (number == m_chunks.size())
        m_chunks.push_back(chunk);
    else
        m_chunks[number] = chunk;
    return chunk;
}

NodeSlab::Chunk* NodeSlab::ChunkOf(const void* record) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): chunks are aligned to their size, so a mask finds one
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(record) & ~(kChunkBytes - 1));
}

std::uint32_t NodeSlab::IdOf(const void* record) {
    static_assert(kChunkBytes / 8 == std::size_t{1} << kOffsetBits);
    const auto at = reinterpret_cast<std::uintptr_t>(record);
    return ChunkOf(record)->number << kOffsetBits | static_cast<std::uint32_t>((at & (kChunkBytes - 1)) / 8);
}

void* NodeSlab::Allocate(std::size_t units) {
    if (void*& head = m_free[units]; head) {
        void* room = head;
        TVD_UNPOISON(room, units * 8);
        head = *static_cast<void**>(room);
        ++ChunkOf(room)->records;
        return room;
    }
    const std::size_t bytes = units * 8;
    if (!m_current || m_next + bytes > kChunkBytes) {
        m_current = NewChunk();
        m_next = kHeaderBytes;
    }
    void* room = reinterpret_cast<char*>(m_current) + m_next;
    m_next += bytes;
    ++m_current->records;
    return room;
}

void NodeSlab::Free(void* record, std::size_t units) {
    Chunk* chunk = ChunkOf(record);
    --chunk->records;
    if (NodeSlab* slab = chunk->slab) {
        // The tree still lives: the room waits for its next record of this size.
        *static_cast<void**>(record) = slab->m_free[units];
        slab->m_free[units] = record;
        TVD_POISON(static_cast<char*>(record) + sizeof(void*), units * 8 - sizeof(void*));
        return;
    }
    TVD_POISON(record, units * 8);
    if (chunk->records == 0)
        FreeChunk(chunk);
}

void NodeSlab::FreeChunk(Chunk* chunk) {
    TVD_UNPOISON(chunk, kChunkBytes);
    ::operator delete (chunk, std::align_val_t{kChunkBytes});
}

void NodeSlab::Trim() {
    // Forget the freed rooms (without a walk through them: a chunk's count is of its records in
    // use), then give back every chunk left without a record.
    m_free.fill(nullptr);
    // A chunk that stays keeps its number: the ids of its records are still in use.
    for (Chunk*& chunk : m_chunks) {
        if (!chunk || chunk->records != 0)
            continue;
        if (chunk == m_current)
            m_current = nullptr;
        FreeChunk(chunk);
        chunk = nullptr;
    }
    while (!m_chunks.empty() && !m_chunks.back())
        m_chunks.pop_back();
    m_spare.clear();
    for (std::size_t i = m_chunks.size(); i-- > 0;)
        if (!m_chunks[i])
            m_spare.push_back(static_cast<std::uint32_t>(i));
}

void NodeSlab::Detach() {
    for (Chunk* chunk : m_chunks)
        if (chunk)
            chunk->slab = nullptr;
    m_chunks.clear();
    m_spare.clear();
    m_current = nullptr;
}

} // namespace OndoTreeView
