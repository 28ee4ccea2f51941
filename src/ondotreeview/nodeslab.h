#pragma once
// The memory of one tree's node records: chunks aligned to their size, handed out front to back,
// a freed record's room kept on a list by size for the next record of that size. A chunk outlives
// its tree while any record in it is still held by a node handle, and goes with its last record.
// Every record in the tree has a 32-bit id (its chunk's number and its offset there), half the
// size of its address, for the tables that hold a slot per node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

class NodeSlab {
public:
    // Records of more bytes than this get an allocation of their own (Allocate answers null).
    static constexpr std::size_t kMaxRecord = 1024;

    NodeSlab() = default;
    NodeSlab(const NodeSlab&) = delete;
    NodeSlab& operator=(const NodeSlab&) = delete;
    // Frees the chunks no record holds; the others stay until their last record is freed.
    ~NodeSlab();

    // Room for a record of `units` 8-byte units (at most kMaxRecord bytes), 8-byte aligned.
    void* Allocate(std::size_t units);
    // Frees a record's room, whether or not its tree still exists.
    static void Free(void* record, std::size_t units);
    // Gives back the chunks that hold no record any more (the tree was emptied).
    void Trim();

    // A record's id: its chunk's number, then its offset in 8-byte units. Never 0 or 1 (the
    // chunk's header comes first), so a table may use those two for its own marks.
    static std::uint32_t IdOf(const void* record);
    // The record of an id, for a record of this tree's (a chunk keeps its number while it lives).
    void* At(std::uint32_t id) const {
        return reinterpret_cast<char*>(m_chunks[id >> kOffsetBits]) + std::size_t{id & kOffsetMask} * 8;
    }

private:
    struct Chunk;
    static constexpr std::size_t kClasses = kMaxRecord / 8 + 1;
    static constexpr unsigned kOffsetBits = 13; // 8-byte units in a 64 KiB chunk
    static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;

    static Chunk* ChunkOf(const void* record); // a chunk is aligned to its size
    Chunk* NewChunk();
    static void FreeChunk(Chunk* chunk);
    void Detach(); // the tree goes: every chunk from now on dies with its last record

    std::vector<Chunk*> m_chunks;         // by number; null for a number given back
    std::vector<std::uint32_t> m_spare;   // numbers given back, for the next chunks
    Chunk* m_current = nullptr;           // where new records are handed out
    std::size_t m_next = 0;               // offset of the current chunk's first free byte
    std::array<void*, kClasses> m_free{}; // per size in units, a list through the freed records
};

} // namespace OndoTreeView
