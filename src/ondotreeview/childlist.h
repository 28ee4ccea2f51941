#pragma once
// The children of one node, in order: records, and runs of virtual rows (rows a RowSource
// describes, that have no record). Items sit in chunks of at most kChunkItems; each chunk knows its
// positions (a run counts its rows) and its rows (a record's subtree shows Rows(), a run its
// length), and Fenwick trees over the chunks sum both. So a position or a row is found in
// O(log chunks + kChunkItems), and an insertion, a removal or a change of a child's rows anywhere
// in the list costs that much too: a long list changes at its front as fast as at its end.
//
// A record names its chunk by a number that stays while the chunk lives, and its place there by a
// slot; moving items inside a chunk renumbers the slots of at most a chunk's records, splitting a
// chunk renumbers the records that move. Chunks can be moved in memory (grown) freely.

#include "ondotreeview/nodeslab.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

struct NodeData;
class RowSource;

class ChildList {
public:
    static constexpr std::uint16_t kChunkItems = 64;
    // An item: a record's slab id, or kRun with a run's length; a run a text filter hides has
    // kHiddenRun too: its positions count, its rows do not.
    static constexpr std::uint32_t kRun = 0x80000000u;
    static constexpr std::uint32_t kHiddenRun = 0x40000000u;
    static constexpr std::uint32_t kRunLength = 0x3FFFFFFFu;

    explicit ChildList(const NodeSlab& slab) : m_slab(&slab) {}
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList();

    // Positions: records and virtual rows.
    std::int32_t Count() const { return m_count; }
    // Rows the children's subtrees show.
    std::int32_t Rows() const { return m_rows; }
    bool Empty() const { return m_count == 0; }
    std::size_t Records() const { return m_records; }
    // What the list holds on the heap: its chunks and its index.
    std::size_t HeapBytes() const;

    // What is at a position: a record, or (null) a virtual row.
    NodeData* At(std::int32_t position) const;
    // Calls `visit(record)` for the records from `position` on, in order, while it answers true;
    // answers the position it stopped at: the record whose visit answered false, the first
    // position of a chunk holding virtual rows (which it leaves to At()), or Count(). A search
    // reads a list's records this way without a look-up per position.
    template <class Visit> std::int32_t ScanRecords(std::int32_t position, Visit&& visit) const;
    // The first and last positions' records (null: virtual rows, or an empty list).
    NodeData* Front() const { return m_count ? At(0) : nullptr; }
    NodeData* Back() const { return m_count ? At(m_count - 1) : nullptr; }
    // The position of the first record from `position` on; Count() when none follows.
    std::int32_t NextRecordFrom(std::int32_t position) const;
    // The position of the last record before `position`; -1 when none comes before it.
    std::int32_t PrevRecordBefore(std::int32_t position) const;
    // A record's position (the record is in this list).
    std::int32_t PositionOf(const NodeData* record) const;
    // The rows shown by the children before `position`.
    std::int32_t RowsBefore(std::int32_t position) const;
    // The rows shown by the child at `position`.
    std::int32_t RowsAt(std::int32_t position) const {
        return RowsBefore(position + 1) - RowsBefore(position);
    }
    // The position whose subtree shows the row `row` (0 <= row < Rows()), and the rows before it.
    std::int32_t PositionAtRow(std::int32_t row, std::int32_t& rowsBefore) const;

    // Inserts a record at `position` (Count(): at the end).
    void InsertRecord(std::int32_t position, NodeData* record);
    // Inserts `count` virtual rows at `position`.
    void InsertVirtual(std::int32_t position, std::int32_t count);
    // Takes the item at `position` out: a record (answered) or a virtual row (null).
    NodeData* TakeAt(std::int32_t position);
    // Takes `count` positions from `position` out; `records` gets the records among them, in order.
    void TakeRange(std::int32_t position, std::int32_t count, std::vector<NodeData*>* records);
    // A virtual row becomes the record `record` (a transient made for it).
    void Materialize(std::int32_t position, NodeData* record);
    // A record in the list now shows `delta` more rows.
    void RowsChanged(const NodeData* record, std::int32_t delta);
    // Counts every record's rows again, after a filter changed many of them at once; answers the
    // change of Rows().
    std::int32_t Recount();
    // Hides the virtual rows among the `count` positions from `position` (a filter's source said
    // they do not match): they count no rows. Records in the range are left as they are.
    void HideVirtual(std::int32_t position, std::int32_t count);
    // Shows every virtual row again and counts every record's rows again; answers the change of
    // Rows().
    std::int32_t ShowAllVirtual();
    // Whether the position is a virtual row a filter hides.
    bool VirtualHidden(std::int32_t position) const {
        return m_hidden != 0 && !At(position) && RowsAt(position) == 0;
    }
    // Calls `visit` for every record, in order.
    template <class Visit> void ForEachRecord(Visit&& visit) const;
    // Every record in order; virtual rows left out.
    std::vector<NodeData*> RecordsInOrder() const;

    // The source of the virtual rows; null for a list of records alone.
    RowSource* Source() const { return m_source; }
    void SetSource(RowSource* source) { m_source = source; }

    // Checks the sums and the records' numbers against a recount (a test aid).
    bool Check() const;

private:
    struct Chunk {
        std::uint32_t number = 0;
        std::int32_t order = 0; // its index in m_order
        std::int32_t count = 0; // positions
        std::int32_t rows = 0;  // rows
        std::uint16_t used = 0; // items
        std::uint16_t capacity = 0;
        std::uint16_t runs = 0;   // items that are runs: without, a position is a slot
        std::uint16_t hidden = 0; // items that show no row (a filter hides them)
        std::uint32_t items[1];   // `capacity` of them
    };
    static Chunk* NewChunk(std::uint16_t capacity);
    static void FreeChunk(Chunk* chunk);
    Chunk* Grown(Chunk* chunk);
    NodeData* Record(std::uint32_t item) const { return static_cast<NodeData*>(m_slab->At(item)); }
    static std::int32_t ItemCount(std::uint32_t item) {
        return item & kRun ? std::int32_t(item & kRunLength) : 1;
    }
    std::int32_t ItemRows(std::uint32_t item) const;
    // The chunk holding `position`, and the position's offset in it (an end position: the last
    // chunk, at its count).
    Chunk* ChunkAtPosition(std::int32_t position, std::int32_t& offset) const;
    std::int32_t CountBefore(const Chunk* chunk) const;
    std::int32_t RowsBeforeChunk(const Chunk* chunk) const;
    // The slot at `offset` positions into `chunk`, splitting a run there so that the slot starts
    // at that offset; may split the chunk (then `chunk` is the half that holds it).
    std::uint16_t SlotAt(Chunk*& chunk, std::int32_t offset);
    // Makes room for one more item at `slot`: grows or splits the chunk, `chunk` and `slot` then
    // naming where it goes; at the end of a full last chunk, a new chunk after it unless
    // `appendInNewChunk` is false.
    void Room(Chunk*& chunk, std::uint16_t& slot, bool appendInNewChunk = true);
    void NewFirstChunk();
    void InsertItem(Chunk* chunk, std::uint16_t slot, std::uint32_t item);
    void EraseItem(Chunk* chunk, std::uint16_t slot);
    Chunk* Split(Chunk* chunk);
    // A chunk with a number of its own, not yet in the order.
    Chunk* NewNumberedChunk(std::uint16_t capacity);
    // A new empty chunk right after `chunk`.
    Chunk* NewChunkAfter(Chunk* chunk);
    void RemoveChunk(Chunk* chunk);
    void Renumber(Chunk* chunk, std::uint16_t from);
    void AddToChunk(Chunk* chunk, std::int32_t count, std::int32_t rows);
    void AddHidden(Chunk* chunk, std::int32_t hidden) {
        chunk->hidden = static_cast<std::uint16_t>(chunk->hidden + hidden);
        m_hidden += hidden;
    }
    void BuildSums() const;
    // Extends the current sums by the empty chunk just appended at the end of the order.
    void AppendSums();

    const NodeSlab* m_slab;
    std::vector<Chunk*> m_order;    // in order
    std::vector<Chunk*> m_byNumber; // by number; null for numbers not in use
    std::vector<std::uint32_t> m_freeNumbers;
    // Fenwick trees over m_order, 1-based: the positions and the rows of the chunks.
    mutable std::vector<std::int32_t> m_sumCount;
    mutable std::vector<std::int32_t> m_sumRows;
    mutable bool m_sumsStale = true;
    std::int32_t m_count = 0;
    std::int32_t m_rows = 0;
    std::int32_t m_hidden = 0; // items that show no row: while none does, rows == positions
    std::size_t m_records = 0;
    RowSource* m_source = nullptr;
};

template <class Visit> std::int32_t ChildList::ScanRecords(std::int32_t position, Visit&& visit) const {
    if (position < 0 || position >= m_count)
        return m_count;
    std::int32_t offset = 0;
    const Chunk* c = ChunkAtPosition(position, offset);
    // What the loop reads is held in locals, which the visits' calls leave alone.
    const NodeSlab::Reader slab(*m_slab);
    const std::size_t chunks = m_order.size();
    for (auto o = static_cast<std::size_t>(c->order); o < chunks; ++o) {
        c = m_order[o];
        if (c->runs != 0)
            return position;
        const std::uint32_t* items = c->items;
        const std::int32_t count = c->count;
        for (std::int32_t i = offset; i < count; ++i, ++position) {
            if (!visit(static_cast<NodeData*>(slab.At(items[i]))))
                return position;
        }
        offset = 0;
    }
    return position;
}

template <class Visit> void ChildList::ForEachRecord(Visit&& visit) const {
    for (const Chunk* c : m_order)
        for (std::uint16_t i = 0; i < c->used; ++i)
            if (!(c->items[i] & kRun))
                visit(Record(c->items[i]));
}

} // namespace OndoTreeView
