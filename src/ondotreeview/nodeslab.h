#pragma once
// The memory of one tree's node records: chunks aligned to their size, handed out front to back,
// a freed record's room kept on a list by size for the next record of that size. A chunk outlives
// its tree while any record in it is still held by a node handle, and goes with its last record.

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

private:
    struct Chunk;
    static constexpr std::size_t kClasses = kMaxRecord / 8 + 1;

    Chunk* NewChunk();
    static void FreeChunk(Chunk* chunk);
    void Detach(); // the tree goes: every chunk from now on dies with its last record

    std::vector<Chunk*> m_chunks;
    Chunk* m_current = nullptr;           // where new records are handed out
    std::size_t m_next = 0;               // offset of the current chunk's first free byte
    std::array<void*, kClasses> m_free{}; // per size in units, a list through the freed records
};

} // namespace OndoTreeView
