// The node records' chunks (nodeslab.h): handing out and taking back room, and the lives of the
// chunks and of the blocks they are cut from, shared by the tree and the records that node handles
// still hold.

#include "ondotreeview/nodeslab.h"

#include "ondotreeview/nodedata.h"
#include "ondotreeview/systempages.h"

#include <algorithm>
#include <new>
#include <unordered_map>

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

// Blocks grow to this size: few enough blocks for a large tree, and little room left uncut in the
// last one.
constexpr std::size_t kLargestBlock = std::size_t{128} << 10;

} // namespace

// A block of chunks, aligned to a chunk. It is freed once it is closed (the tree cuts no more
// chunks from it, or went) and its last chunk went, its pages given back to the system first.
struct NodeSlab::Block {
    char* base;
    std::size_t bytes;
    std::uint32_t chunks = 0; // cut and not yet given back
    bool open = true;         // the tree may still cut chunks from it
};

// The header at the start of every chunk. `records` counts the records handed out and not freed:
// the chunk goes when it reaches zero after its tree went, or when the tree trims it (its freed
// rooms waiting on the tree's lists count for nothing).
struct NodeSlab::Chunk {
    NodeSlab* slab; // null once the tree went
    Block* block;
    std::uint32_t records;
    std::uint32_t number; // its place in the tree's list: the high bits of its records' ids
    // The side records of its records, by offset; made with the first.
    std::unordered_map<std::uint32_t, std::unique_ptr<NodeExtra>>* extras = nullptr;
};

namespace {

std::size_t g_chunkBytes = 0; // of the chunks of every tree, gone trees' held chunks included

} // namespace

NodeSlab::~NodeSlab() {
    Trim();
    Detach();
}

NodeSlab::Chunk* NodeSlab::NewChunk() {
    auto number = static_cast<std::uint32_t>(m_chunks.size());
    if (!m_spare.empty()) {
        number = m_spare.back();
    } else if (m_chunks.size() >> (32 - kOffsetBits)) {
        // Every id's chunk number is taken: 32 GiB of records in one tree.
        throw std::bad_alloc();
    }
    if (!m_block || m_cut == m_block->bytes) {
        const std::size_t bytes = m_blockBytes;
        auto* base = static_cast<char*>(::operator new (bytes, std::align_val_t{kChunkBytes}));
        Block* block;
        try {
            block = new Block{base, bytes};
        } catch (...) {
            ::operator delete (base, std::align_val_t{kChunkBytes});
            throw;
        }
        if (m_block)
            CloseBlock(m_block);
        m_block = block;
        m_cut = 0;
        m_blockBytes = std::min(bytes * 2, kLargestBlock);
    }
    if (!m_spare.empty())
        m_spare.pop_back();
    void* memory = m_block->base + m_cut;
    m_cut += kChunkBytes;
    ++m_block->chunks;
    g_chunkBytes += kChunkBytes;
    auto* chunk = new (memory) Chunk{this, m_block, 0, number, nullptr};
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
    // The records start after the chunk's header, 8-byte aligned.
    constexpr std::size_t kHeaderBytes = (sizeof(Chunk) + 7) / 8 * 8;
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

NodeSlab::Block* NodeSlab::GiveBack(Chunk* chunk) {
    TVD_UNPOISON(chunk, kChunkBytes);
    delete chunk->extras; // empty by now: every record dropped its own
    chunk->extras = nullptr;
    g_chunkBytes -= kChunkBytes;
    Block* block = chunk->block;
    --block->chunks;
    return block;
}

void NodeSlab::FreeBlock(Block* block) {
    // Malloc may keep the memory: its pages go to the system first.
    systempages::Release(block->base, block->bytes);
    ::operator delete (block->base, std::align_val_t{kChunkBytes});
    delete block;
}

void* NodeSlab::OwnerOf(const void* record) {
    const Chunk* chunk = ChunkOf(record);
    return chunk->slab ? chunk->slab->m_owner : nullptr;
}

namespace {

std::uint32_t OffsetOf(const void* record) {
    return static_cast<std::uint32_t>(
        (reinterpret_cast<std::uintptr_t>(record) & (NodeSlab::kChunkBytes - 1)) / 8);
}

} // namespace

NodeExtra* NodeSlab::ExtraOf(const void* record) {
    const Chunk* chunk = ChunkOf(record);
    if (!chunk->extras)
        return nullptr;
    const auto it = chunk->extras->find(OffsetOf(record));
    return it == chunk->extras->end() ? nullptr : it->second.get();
}

NodeExtra& NodeSlab::EnsureExtra(const void* record) {
    Chunk* chunk = ChunkOf(record);
    if (!chunk->extras)
        chunk->extras = new std::unordered_map<std::uint32_t, std::unique_ptr<NodeExtra>>;
    std::unique_ptr<NodeExtra>& e = (*chunk->extras)[OffsetOf(record)];
    if (!e)
        e = std::make_unique<NodeExtra>();
    return *e;
}

void NodeSlab::DropExtra(const void* record) {
    Chunk* chunk = ChunkOf(record);
    if (!chunk->extras)
        return;
    chunk->extras->erase(OffsetOf(record));
    if (chunk->extras->empty()) {
        delete chunk->extras;
        chunk->extras = nullptr;
    }
}

void NodeSlab::FreeChunk(Chunk* chunk) {
    Block* block = GiveBack(chunk);
    if (block->chunks == 0 && !block->open)
        FreeBlock(block);
    else
        systempages::Release(chunk, kChunkBytes); // the block stays for its other chunks
}

void NodeSlab::CloseBlock(Block* block) {
    block->open = false;
    if (block->chunks == 0)
        FreeBlock(block);
}

std::size_t NodeSlab::Trim() {
    // Forget the freed rooms (without a walk through them: a chunk's count is of its records in
    // use), then give back every chunk left without a record.
    m_free.fill(nullptr);
    // A chunk that stays keeps its number: the ids of its records are still in use.
    std::vector<Chunk*> gone;
    for (Chunk*& chunk : m_chunks) {
        if (!chunk || chunk->records != 0)
            continue;
        if (chunk == m_current)
            m_current = nullptr;
        GiveBack(chunk);
        gone.push_back(chunk);
        chunk = nullptr;
    }
    // A block left without chunks is freed whole, the one being cut too (the tree was emptied); in a
    // block that stays, the chunks given back return their pages. Whole blocks take one call to
    // the system each rather than one per chunk.
    std::vector<Block*> emptied;
    for (Chunk* chunk : gone) {
        Block* block = chunk->block;
        if (block->chunks != 0) {
            systempages::Release(chunk, kChunkBytes);
        } else if (std::find(emptied.rbegin(), emptied.rend(), block) == emptied.rend()) {
            emptied.push_back(block); // searched from the end, where its other chunks put it
        }
    }
    for (Block* block : emptied) {
        if (block == m_block)
            m_block = nullptr;
        FreeBlock(block);
    }
    if (m_block && m_block->chunks == 0) {
        CloseBlock(m_block);
        m_block = nullptr;
    }
    m_blockBytes = kChunkBytes;
    while (!m_chunks.empty() && !m_chunks.back())
        m_chunks.pop_back();
    m_spare.clear();
    for (std::size_t i = m_chunks.size(); i-- > 0;)
        if (!m_chunks[i])
            m_spare.push_back(static_cast<std::uint32_t>(i));
    return gone.size() * kChunkBytes;
}

void NodeSlab::Detach() {
    for (Chunk* chunk : m_chunks)
        if (chunk)
            chunk->slab = nullptr;
    m_chunks.clear();
    m_spare.clear();
    m_current = nullptr;
    if (m_block)
        CloseBlock(m_block);
    m_block = nullptr;
}

std::size_t NodeSlab::ChunkBytesInUse() {
    return g_chunkBytes;
}

} // namespace OndoTreeView
