#pragma once
// The memory of one tree's node records: chunks aligned to their size, handed out front to back,
// a freed record's room kept on a list by size for the next record of that size. A chunk outlives
// its tree while any record in it is still held by a node handle, and goes with its last record.
// Every record in the tree has a 32-bit id (its chunk's number and its offset there), half the
// size of its address, for the tables that hold a slot per node.
//
// Chunks are cut from blocks, each twice the size of the one before up to 128 KiB: a small tree
// takes little, a large one few blocks. When the tree is emptied or destroyed its chunks give their
// pages back to the system (systempages.h) before they go, and a block is freed whole with its
// last chunk, so nothing of a large tree stays resident but the chunks that handles hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

struct NodeExtra;

class NodeSlab {
public:
    // Records of more bytes than this get an allocation of their own (Allocate answers null).
    static constexpr std::size_t kMaxRecord = 1024;
    // A chunk's size; chunks are aligned to it.
    static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

    NodeSlab() = default;
    NodeSlab(const NodeSlab&) = delete;
    NodeSlab& operator=(const NodeSlab&) = delete;
    // Frees the chunks no record holds; the others stay until their last record is freed.
    ~NodeSlab();

    // Room for a record of `units` 8-byte units (at most kMaxRecord bytes), 8-byte aligned.
    void* Allocate(std::size_t units);
    // Frees a record's room, whether or not its tree still exists.
    static void Free(void* record, std::size_t units);
    // Gives back the chunks that hold no record any more (the tree was emptied); answers their bytes.
    std::size_t Trim();

    // The bytes of the chunks of every tree in the process, those of gone trees that handles still
    // hold included.
    static std::size_t ChunkBytesInUse();

    // What a record's tree keeps as its owner (the node store); null once the tree went.
    void SetOwner(void* owner) { m_owner = owner; }
    static void* OwnerOf(const void* record);

    // The side records of the records that have one, kept by their chunk: they live as long as
    // the record, after its tree too. ExtraOf answers null for a record without one.
    static NodeExtra* ExtraOf(const void* record);
    static NodeExtra& EnsureExtra(const void* record);
    static void DropExtra(const void* record);

    // A record's id: its chunk's number, then its offset in 8-byte units. Never 0 or 1 (the
    // chunk's header comes first), so a table may use those two for its own marks.
    static std::uint32_t IdOf(const void* record);
    // The record of an id, for a record of this tree's (a chunk keeps its number while it lives).
    void* At(std::uint32_t id) const {
        return reinterpret_cast<char*>(m_chunks[id >> kOffsetBits]) + std::size_t{id & kOffsetMask} * 8;
    }
    // The same for many ids in a row: the table of chunks taken once (valid while the slab makes
    // no chunk), so that a reader's loop keeps it at hand across the calls it makes.
    class Reader;

private:
    struct Chunk;
    struct Block;
    static constexpr std::size_t kClasses = kMaxRecord / 8 + 1;
    static constexpr unsigned kOffsetBits = 13; // 8-byte units in a chunk
    static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;

    static Chunk* ChunkOf(const void* record); // a chunk is aligned to its size
    Chunk* NewChunk();
    // A chunk without records is given back: counted out, then its pages go, or its block with
    // its last chunk.
    static Block* GiveBack(Chunk* chunk);
    static void FreeChunk(Chunk* chunk);
    static void FreeBlock(Block* block);
    // No more chunks are cut from the block; it goes once it has none left.
    static void CloseBlock(Block* block);
    void Detach(); // the tree goes: every chunk from now on dies with its last record

    std::vector<Chunk*> m_chunks;         // by number; null for a number given back
    std::vector<std::uint32_t> m_spare;   // numbers given back, for the next chunks
    Chunk* m_current = nullptr;           // where new records are handed out
    std::size_t m_next = 0;               // offset of the current chunk's first free byte
    std::array<void*, kClasses> m_free{}; // per size in units, a list through the freed records
    Block* m_block = nullptr;             // where new chunks are cut
    void* m_owner = nullptr;
    std::size_t m_cut = 0;                  // offset of the block's first chunk not yet cut
    std::size_t m_blockBytes = kChunkBytes; // the size of the next block
};

class NodeSlab::Reader {
public:
    explicit Reader(const NodeSlab& slab) : m_table(slab.m_chunks.data()) {}
    void* At(std::uint32_t id) const {
        return reinterpret_cast<char*>(m_table[id >> kOffsetBits]) + std::size_t{id & kOffsetMask} * 8;
    }

private:
    Chunk* const* m_table;
};

} // namespace OndoTreeView
