// The children of one node in chunks of records and runs of virtual rows (childlist.h).

#include "ondotreeview/childlist.h"

#include "ondotreeview/nodedata.h"
#include "ondotreeview/nodeslab.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace OndoTreeView {

namespace {

// Maps between child positions, tree rows and node records for one parent's children. An edit
// finds its chunk with ChunkAtPosition, turns the offset into an item slot with SlotAt, makes
// space with Room, shifts items with InsertItem or EraseItem, then books the change with
// AddToChunk and AddHidden. A record holds its chunk's number and its slot, so the way back to a
// position goes through m_byNumber, and a shift of items has to be followed by Renumber. Two
// Fenwick trees over the chunks in order, m_sumCount and m_sumRows, answer how much lies before a
// chunk; they are rebuilt on demand once marked stale.
constexpr std::uint16_t kFirstCapacity = 4;

} // namespace

// The list does not own its records: the chunks go, the NodeData they name stay as they are.
ChildList::~ChildList() {
    for (Chunk* c : m_order)
        FreeChunk(c);
}

// Allocates the header plus `capacity` items, for a capacity of 4 the header and 16 bytes. An
// index at or past `capacity` lies outside the block, hence Room() before an insertion.
ChildList::Chunk* ChildList::NewChunk(std::uint16_t capacity) {
    const std::size_t bytes = offsetof(Chunk, items) + sizeof(std::uint32_t) * capacity;
    auto* chunk = static_cast<Chunk*>(::operator new(bytes));
    new (chunk) Chunk;
    chunk->capacity = capacity;
    return chunk;
}

// The memory came from ::operator new and the object from placement new, so the destructor runs by
// hand; a plain `delete` would not match.
void ChildList::FreeChunk(Chunk* chunk) {
    chunk->~Chunk();
    ::operator delete(chunk);
}

std::size_t ChildList::HeapBytes() const {
    std::size_t bytes = sizeof(ChildList) + m_order.capacity() * sizeof(std::uintptr_t) +
                        (m_sumCount.capacity() + m_sumRows.capacity()) * sizeof(std::int32_t);
    for (const Chunk* c : m_order)
        bytes += offsetof(Chunk, items) + sizeof(std::uint32_t) * c->capacity;
    return bytes;
}

// A record is asked for its rows afresh, so the answer can run ahead of the chunk's stored `rows`
// until RowsChanged or Recount books the change.
std::int32_t ChildList::ItemRows(std::uint32_t item) const {
    if (item & kRun)
        return item & kHiddenRun ? 0 : std::int32_t(item & kRunLength);
    return Record(item)->Rows();
}

// Builds both trees in one pass: an entry adds its own chunk, then passes its total to the next
// entry that covers it, at 1-based index i + lowbit(i). Chunks of 5, 3, 2 and 4 children give
// m_sumCount 5, 8, 2, 14. Const queries call this, so a query can write the sums.
void ChildList::BuildSums() const {
    if (!m_sumsStale)
        return;
    const std::size_t n = m_order.size();
    m_sumCount.assign(n, 0);
    m_sumRows.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        m_sumCount[i] += m_order[i]->count;
        m_sumRows[i] += m_order[i]->rows;
        const std::size_t j = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (j <= n) {
            m_sumCount[j - 1] += m_sumCount[i];
            m_sumRows[j - 1] += m_sumRows[i];
        }
    }
    m_sumsStale = false;
}

// Clearing the lowest set bit of `i` step by step visits the entries that together cover the
// chunks before this one: for order 3 in the example of BuildSums, entry 3 (2) and entry 2 (8), so
// 10 children.
std::int32_t ChildList::CountBefore(const Chunk* chunk) const {
    if (chunk->order == 0)
        return 0;
    BuildSums();
    std::int32_t sum = 0;
    for (auto i = static_cast<std::size_t>(chunk->order); i > 0; i &= i - 1)
        sum += m_sumCount[i - 1];
    return sum;
}

std::int32_t ChildList::RowsBeforeChunk(const Chunk* chunk) const {
    if (chunk->order == 0)
        return 0;
    BuildSums();
    std::int32_t sum = 0;
    for (auto i = static_cast<std::size_t>(chunk->order); i > 0; i &= i - 1)
        sum += m_sumRows[i - 1];
    return sum;
}

// The offset counts children, not items; SlotAt turns it into a slot. Needs at least one chunk, so
// callers rule out an empty list or make a first chunk before.
ChildList::Chunk* ChildList::ChunkAtPosition(std::int32_t position, std::int32_t& offset) const {
    if (m_order.size() == 1 || position <= 0) {
        offset = position;
        return m_order.front();
    }
    if (position >= m_count) {
        Chunk* last = m_order.back();
        // For a position equal to m_count the offset is the last chunk's count, one past its last
        // child, which makes an insertion there an append.
        offset = last->count - (m_count - position);
        return last;
    }
    BuildSums();
    const std::size_t n = m_order.size();
    std::size_t at = 0;
    std::int32_t rem = position;
    // Skips blocks of chunks that end at or before the position, in halving steps. With counts 5,
    // 3, 2 and 4, position 9 skips a block of 8 and leaves 1: chunk index 2, offset 1. The `<=`
    // sends position 8 to the start of that chunk, not to the end of the one before.
    for (std::size_t step = std::bit_floor(n); step; step >>= 1) {
        if (at + step <= n && m_sumCount[at + step - 1] <= rem) {
            at += step;
            rem -= m_sumCount[at - 1];
        }
    }
    offset = rem;
    return m_order[at];
}

// Null stands both for a position outside the list and for a virtual row. Without runs an item is
// one child, so the offset is the slot and no scan is needed.
NodeData* ChildList::At(std::int32_t position) const {
    if (position < 0 || position >= m_count)
        return nullptr;
    std::int32_t offset = 0;
    const Chunk* c = ChunkAtPosition(position, offset);
    if (c->runs == 0)
        return Record(c->items[offset]);
    for (std::uint16_t i = 0; i < c->used; ++i) {
        const std::uint32_t item = c->items[i];
        const std::int32_t n = ItemCount(item);
        if (offset < n)
            return item & kRun ? nullptr : Record(item);
        offset -= n;
    }
    return nullptr;
}

// Answers m_count when no record follows. The first chunk is scanned from its front, because runs
// hide which slot an offset falls in; `at >= position` drops the records before the place asked
// for.
std::int32_t ChildList::NextRecordFrom(std::int32_t position) const {
    if (position < 0)
        position = 0;
    if (position >= m_count || m_records == 0)
        return m_count;
    std::int32_t offset = 0;
    const Chunk* c = ChunkAtPosition(position, offset);
    std::int32_t base = position - offset; // the chunk's first position
    for (auto o = static_cast<std::size_t>(c->order); o < m_order.size(); ++o) {
        c = m_order[o];
        std::int32_t at = base;
        for (std::uint16_t i = 0; i < c->used; ++i) {
            const std::uint32_t item = c->items[i];
            if (!(item & kRun) && at >= position)
                return at;
            at += ItemCount(item);
        }
        base += c->count;
    }
    return m_count;
}

// Answers -1 when no record comes before `position`, which is itself excluded. Items can be
// measured from a chunk's front only, so each chunk is walked forwards and the last record met
// wins, while the chunks are taken from back to front.
std::int32_t ChildList::PrevRecordBefore(std::int32_t position) const {
    if (position > m_count)
        position = m_count;
    if (position <= 0 || m_records == 0)
        return -1;
    std::int32_t offset = 0;
    const Chunk* c = ChunkAtPosition(position - 1, offset);
    std::int32_t base = position - 1 - offset; // the chunk's first position
    for (auto o = static_cast<std::ptrdiff_t>(c->order); o >= 0; --o) {
        c = m_order[static_cast<std::size_t>(o)];
        std::int32_t found = -1;
        std::int32_t at = base;
        for (std::uint16_t i = 0; i < c->used && at < position; ++i) {
            const std::uint32_t item = c->items[i];
            if (!(item & kRun))
                found = at;
            at += ItemCount(item);
        }
        if (found >= 0)
            return found;
        if (o > 0)
            base -= m_order[static_cast<std::size_t>(o - 1)]->count;
    }
    return -1;
}

// Needs no search: the record's chunk number stays the same when chunks before it come or go,
// where `order` shifts. The record must be in this list, since a removal leaves its two fields at
// their old values.
std::int32_t ChildList::PositionOf(const NodeData* record) const {
    const Chunk* c = m_byNumber[record->chunk];
    std::int32_t within = record->slot;
    if (c->runs != 0) {
        within = 0;
        for (std::uint16_t i = 0; i < record->slot; ++i)
            within += ItemCount(c->items[i]);
    }
    return CountBefore(c) + within;
}

std::int32_t ChildList::RowsBefore(std::int32_t position) const {
    if (position <= 0 || m_count == 0)
        return 0;
    // Equal totals alone prove nothing: a hidden child and one of two rows also make 2 rows for 2
    // children. With nothing hidden as well, each child shows exactly one.
    if (m_rows == m_count && m_hidden == 0)
        return position; // every child shows one row
    std::int32_t offset = 0;
    const Chunk* c = ChunkAtPosition(position, offset);
    std::int32_t rows = RowsBeforeChunk(c);
    if (c->rows == c->count && c->hidden == 0)
        return rows + offset;
    if (c->runs == 0 && offset > c->used / 2) {
        // Records alone, a position a slot: the rows after it are the fewer to count (a child
        // appended to a list a filter hides some children of asks for the last slot).
        std::int32_t after = 0;
        for (auto i = static_cast<std::uint16_t>(offset); i < c->used; ++i)
            after += ItemRows(c->items[i]);
        return rows + c->rows - after;
    }
    for (std::uint16_t i = 0; i < c->used && offset > 0; ++i) {
        const std::uint32_t item = c->items[i];
        const std::int32_t n = ItemCount(item);
        if (offset < n) // inside a run: each virtual row shows one row, or none when hidden
            return rows + (item & kHiddenRun ? 0 : offset);
        rows += ItemRows(item);
        offset -= n;
    }
    return rows;
}

// The reverse of RowsBefore: finds the child that shows `row`, which must be below m_rows, and the
// rows before that child. For a record of several rows, row - rowsBefore tells which of its rows
// was meant.
std::int32_t ChildList::PositionAtRow(std::int32_t row, std::int32_t& rowsBefore) const {
    if (m_rows == m_count && m_hidden == 0) {
        rowsBefore = row;
        return row;
    }
    const Chunk* c = m_order.front();
    std::int32_t remRow = row;
    std::int32_t countBase = 0;
    std::int32_t rowBase = 0;
    if (m_order.size() > 1) {
        BuildSums();
        const std::size_t n = m_order.size();
        std::size_t at = 0;
        for (std::size_t step = std::bit_floor(n); step; step >>= 1) {
            // A chunk with all its children hidden adds zero rows and is passed over by the `<=`,
            // so the search ends at one that shows the row. The children skipped are gathered on
            // the way.
            if (at + step <= n && m_sumRows[at + step - 1] <= remRow) {
                at += step;
                remRow -= m_sumRows[at - 1];
                countBase += m_sumCount[at - 1];
            }
        }
        c = m_order[std::min(at, n - 1)];
        rowBase = row - remRow;
    }
    if (c->rows == c->count && c->hidden == 0) {
        rowsBefore = rowBase + remRow;
        return countBase + remRow;
    }
    std::int32_t countAcc = 0;
    std::int32_t rowAcc = 0;
    for (std::uint16_t i = 0; i < c->used; ++i) {
        const std::uint32_t item = c->items[i];
        const std::int32_t r = ItemRows(item);
        // Take records of 1 and 3 rows, then a shown run of 2. Row 2 falls in the second record:
        // position 1, rowsBefore 1. Row 5 falls in the run: position 3, rowsBefore 5. A hidden
        // item adds nothing to the bound, so it cannot match.
        if (remRow < rowAcc + r) {
            if (item & kRun) {
                rowsBefore = rowBase + remRow;
                return countBase + countAcc + (remRow - rowAcc);
            }
            rowsBefore = rowBase + rowAcc;
            return countBase + countAcc;
        }
        rowAcc += r;
        countAcc += ItemCount(item);
    }
    rowsBefore = rowBase + rowAcc;
    return countBase + countAcc;
}

// Doubles a small chunk, up to kChunkItems. Number, order and slots stay the same, so neither the
// records nor the sums need an update, but `chunk` is freed: the caller must go on with the
// returned pointer.
ChildList::Chunk* ChildList::Grown(Chunk* chunk) {
    const auto capacity = static_cast<std::uint16_t>(std::min<int>(chunk->capacity * 2, kChunkItems));
    Chunk* grown = NewChunk(capacity);
    // The header copied below brings the old capacity along, so the new one is saved here and put
    // back after.
    const std::uint16_t keep = grown->capacity;
    std::memcpy(static_cast<void*>(grown), chunk,
                offsetof(Chunk, items) + sizeof(std::uint32_t) * chunk->used);
    grown->capacity = keep;
    m_order[static_cast<std::size_t>(chunk->order)] = grown;
    m_byNumber[chunk->number] = grown;
    FreeChunk(chunk);
    return grown;
}

// PositionOf and RowsChanged find a record's chunk through these two fields; a slot left out of
// date would give a wrong position without any error.
void ChildList::Renumber(Chunk* chunk, std::uint16_t from) {
    for (std::uint16_t i = from; i < chunk->used; ++i) {
        const std::uint32_t item = chunk->items[i];
        if (!(item & kRun)) {
            NodeData* r = Record(item);
            r->chunk = chunk->number;
            r->slot = i;
        }
    }
}

void ChildList::AddToChunk(Chunk* chunk, std::int32_t count, std::int32_t rows) {
    chunk->count += count;
    chunk->rows += rows;
    m_count += count;
    m_rows += rows;
    Q_ASSERT_X(chunk->count >= 0 && chunk->rows >= 0 && m_rows >= 0, "ChildList", "fewer than no rows");
    // With one chunk the sums are not read; they stay stale until a query on two or more chunks
    // builds them.
    if (!m_sumsStale && m_order.size() > 1) {
        const std::size_t n = m_order.size();
        // Climbs through the entries that cover the chunk: for order 2 of 4 chunks, j is 3, then
        // 4.
        for (auto j = static_cast<std::size_t>(chunk->order) + 1; j <= n; j += j & (~j + 1)) {
            m_sumCount[j - 1] += count;
            m_sumRows[j - 1] += rows;
        }
    }
}

// Reuses a freed number before adding one, so m_byNumber does not grow as chunks come and go. The
// caller sets `order` and places the chunk in m_order.
ChildList::Chunk* ChildList::NewNumberedChunk(std::uint16_t capacity) {
    Chunk* c = NewChunk(capacity);
    if (!m_freeNumbers.empty()) {
        c->number = m_freeNumbers.back();
        m_freeNumbers.pop_back();
        m_byNumber[c->number] = c;
    } else {
        c->number = static_cast<std::uint32_t>(m_byNumber.size());
        m_byNumber.push_back(c);
    }
    return c;
}

ChildList::Chunk* ChildList::NewChunkAfter(Chunk* chunk) {
    Chunk* next = NewNumberedChunk(kChunkItems);
    next->order = chunk->order + 1;
    m_order.insert(m_order.begin() + next->order, next);
    for (auto i = static_cast<std::size_t>(next->order) + 1; i < m_order.size(); ++i)
        m_order[i]->order = static_cast<std::int32_t>(i);
    // The Fenwick entries there already cover no later chunk, so one at the end needs just its own
    // entry. Anywhere else the orders behind it shift and the sums must be rebuilt.
    if (static_cast<std::size_t>(next->order) + 1 == m_order.size() && !m_sumsStale)
        AppendSums();
    else
        m_sumsStale = true;
    return next;
}

void ChildList::AppendSums() {
    // The new last chunk is empty, so its entry i (1-based) in each Fenwick tree is the sum of
    // the chunks after i - lowbit(i) up to i - 1: the entries met going down from i - 1 until
    // i - lowbit(i), in O(log n). A list built from front to back appends a chunk every
    // kChunkItems records; rebuilding the sums for each would make the build quadratic.
    const std::size_t i = m_order.size();
    const std::size_t from = i - (i & (~i + 1));
    std::int32_t count = 0;
    std::int32_t rows = 0;
    // For a fourth chunk after counts 5, 3 and 2, i is 4 and `from` is 0; k visits 3 and 2, adding
    // 2 and 8 to give 10.
    for (std::size_t k = i - 1; k > from; k &= k - 1) {
        count += m_sumCount[k - 1];
        rows += m_sumRows[k - 1];
    }
    m_sumCount.push_back(count);
    m_sumRows.push_back(rows);
}

// Of 5 items, 2 stay and 3 move to the new chunk. The list's totals do not change, but the
// boundary between chunks does, so the sums go stale. Items in the lower half keep their slots, so
// `upper` alone is renumbered.
ChildList::Chunk* ChildList::Split(Chunk* chunk) {
    Chunk* upper = NewNumberedChunk(kChunkItems);
    const std::uint16_t half = chunk->used / 2;
    upper->used = static_cast<std::uint16_t>(chunk->used - half);
    std::memcpy(upper->items, chunk->items + half, sizeof(std::uint32_t) * upper->used);
    chunk->used = half;
    // The halves' sums, counted again: a chunk is short.
    for (Chunk* c : {chunk, upper}) {
        c->count = 0;
        c->rows = 0;
        c->runs = 0;
        c->hidden = 0;
        for (std::uint16_t i = 0; i < c->used; ++i) {
            const std::int32_t rows = ItemRows(c->items[i]);
            c->count += ItemCount(c->items[i]);
            c->rows += rows;
            c->runs += (c->items[i] & kRun) ? 1 : 0;
            c->hidden += rows == 0 ? 1 : 0;
        }
    }
    Renumber(upper, 0);
    m_order.insert(m_order.begin() + chunk->order + 1, upper);
    for (auto i = static_cast<std::size_t>(chunk->order) + 1; i < m_order.size(); ++i)
        m_order[i]->order = static_cast<std::int32_t>(i);
    m_sumsStale = true;
    return upper;
}

// Needs used < capacity. Keeps `runs` and the records' slots right, but leaves count, rows and
// hidden to the caller, who books them with AddToChunk and AddHidden.
void ChildList::InsertItem(Chunk* chunk, std::uint16_t slot, std::uint32_t item) {
    std::memmove(chunk->items + slot + 1, chunk->items + slot, sizeof(std::uint32_t) * (chunk->used - slot));
    chunk->items[slot] = item;
    ++chunk->used;
    if (item & kRun)
        ++chunk->runs;
    Renumber(chunk, slot);
}

// Leaves count, rows and hidden to the caller, as InsertItem does. The slot holds the next item
// afterwards, so whatever is needed of the old one must be read before.
void ChildList::EraseItem(Chunk* chunk, std::uint16_t slot) {
    if (chunk->items[slot] & kRun)
        --chunk->runs;
    std::memmove(chunk->items + slot, chunk->items + slot + 1,
                 sizeof(std::uint32_t) * (chunk->used - slot - 1));
    --chunk->used;
    Renumber(chunk, slot);
}

// For a chunk whose items are gone and already booked. It is freed here, so the caller must drop
// its pointer.
void ChildList::RemoveChunk(Chunk* chunk) {
    const auto at = static_cast<std::size_t>(chunk->order);
    m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < m_order.size(); ++i)
        m_order[i]->order = static_cast<std::int32_t>(i);
    m_byNumber[chunk->number] = nullptr;
    m_freeNumbers.push_back(chunk->number);
    FreeChunk(chunk);
    m_sumsStale = true;
}

// Makes one more item fit at `slot`. The place may move to another chunk, and the old chunk may be
// freed, so callers must use the two references as they stand after the call and no copy made
// before it.
void ChildList::Room(Chunk*& chunk, std::uint16_t& slot, bool appendInNewChunk) {
    if (chunk->used < chunk->capacity)
        return;
    if (chunk->capacity < kChunkItems) {
        chunk = Grown(chunk);
        return;
    }
    if (appendInNewChunk && slot == chunk->used && chunk == m_order.back()) {
        // Appending to a full last chunk: a new chunk, so that a list built from front to back
        // fills its chunks.
        chunk = NewChunkAfter(chunk);
        slot = 0;
        return;
    }
    Chunk* upper = Split(chunk);
    // With 8 items split into 4 and 4, slot 4 stays at the end of the lower chunk and slot 5
    // becomes slot 1 of the upper. Either way the item at slot - 1 is in the same chunk, which
    // SlotAt relies on when it cuts a run.
    if (slot > chunk->used) {
        slot = static_cast<std::uint16_t>(slot - chunk->used);
        chunk = upper;
    }
}

// Gives the slot of the item that starts at `offset`, or `used` at the chunk's end. An offset
// inside a run forces a cut, so this can change the items and replace `chunk`, though not the
// children or rows they stand for.
std::uint16_t ChildList::SlotAt(Chunk*& chunk, std::int32_t offset) {
    if (chunk->runs == 0)
        return static_cast<std::uint16_t>(offset);
    std::int32_t acc = 0;
    for (std::uint16_t i = 0; i < chunk->used; ++i) {
        if (offset == acc)
            return i;
        const std::uint32_t item = chunk->items[i];
        const std::int32_t n = ItemCount(item);
        if (offset < acc + n) {
            // Inside a run: it is cut in two, the second starting at `offset`. The sums stay.
            const auto before = static_cast<std::uint32_t>(offset - acc);
            // A run of 10 that starts at offset 3, cut at offset 7, leaves 4 before and 6 after.
            const auto after = static_cast<std::uint32_t>(acc + n - offset);
            const std::uint32_t kind = item & (kRun | kHiddenRun);
            // The second part goes right after the run, in the run's own chunk: making room
            // must not start a new chunk at the end, which would leave the run behind in the
            // chunk before.
            std::uint16_t slot = i + 1;
            Room(chunk, slot, false); // the run is at slot - 1 of `chunk` after
            chunk->items[slot - 1] = kind | before;
            InsertItem(chunk, slot, kind | after);
            if (kind & kHiddenRun)
                AddHidden(chunk, 1); // two hidden runs where one was
            return slot;
        }
        acc += n;
    }
    return chunk->used;
}

void ChildList::NewFirstChunk() {
    // A list emptied by taking its items out keeps its chunk numbers' table: the first chunk of its
    // next life takes a number as any new chunk does, so that its records find it by that number.
    Chunk* c = NewNumberedChunk(kFirstCapacity);
    c->order = 0;
    m_order.push_back(c);
    m_sumsStale = true;
}

// `position` runs from 0 to m_count. The record's Rows() must be up to date, as it is what gets
// booked, in whichever chunk Room settled on.
void ChildList::InsertRecord(std::int32_t position, NodeData* record) {
    if (m_order.empty())
        NewFirstChunk();
    std::int32_t offset = 0;
    Chunk* c = ChunkAtPosition(position, offset);
    std::uint16_t slot = SlotAt(c, offset);
    Room(c, slot);
    InsertItem(c, slot, NodeSlab::IdOf(record));
    ++m_records;
    const std::int32_t rows = record->Rows();
    AddToChunk(c, 1, rows);
    if (rows == 0)
        AddHidden(c, 1);
}

void ChildList::InsertVirtual(std::int32_t position, std::int32_t count) {
    if (count <= 0)
        return;
    if (count > std::int32_t(kRunLength)) {
        // Longer than a run holds: two insertions.
        InsertVirtual(position, std::int32_t(kRunLength));
        InsertVirtual(position + std::int32_t(kRunLength), count - std::int32_t(kRunLength));
        return;
    }
    if (m_order.empty())
        NewFirstChunk();
    std::int32_t offset = 0;
    Chunk* c = ChunkAtPosition(position, offset);
    std::uint16_t slot = SlotAt(c, offset);
    // A shown run beside the place grows; else a new one.
    const auto fits = [count](std::uint32_t item) {
        // A hidden run is refused because the new rows are shown. The sum is made in 64 bits so
        // that it cannot overflow before the comparison.
        return (item & (kRun | kHiddenRun)) == kRun && std::int64_t(item & kRunLength) + count <= kRunLength;
    };
    // Growing a neighbour shifts no item, so no record needs a new slot. Inserting 3 rows at
    // offset 4 of a shown run of 10 cuts it into 4 and 6, then grows the first to 7; the two stay
    // separate runs.
    if (slot > 0 && fits(c->items[slot - 1])) {
        c->items[slot - 1] += static_cast<std::uint32_t>(count);
    } else if (slot < c->used && fits(c->items[slot])) {
        c->items[slot] += static_cast<std::uint32_t>(count);
    } else {
        Room(c, slot);
        InsertItem(c, slot, kRun | static_cast<std::uint32_t>(count));
    }
    AddToChunk(c, count, count);
}

// For position 4 in a run of 10, the removal leaves a run of 9 and the insertion cuts it into 4,
// the record and 5. `position` must be a virtual row: a record there would be dropped without
// being handed back.
void ChildList::Materialize(std::int32_t position, NodeData* record) {
    // The virtual row goes, the record takes its place.
    TakeRange(position, 1, nullptr);
    InsertRecord(position, record);
}

// Null does not mean that nothing changed: a virtual row is taken out too, and has no record to
// return.
NodeData* ChildList::TakeAt(std::int32_t position) {
    std::vector<NodeData*> records;
    TakeRange(position, 1, &records);
    return records.empty() ? nullptr : records.front();
}

// Stops early at the list's end. What follows moves up as children go, so `position` stays fixed
// and each round looks its chunk up afresh. Records are detached, not destroyed; with a null
// `records` the caller is not told which.
void ChildList::TakeRange(std::int32_t position, std::int32_t count, std::vector<NodeData*>* records) {
    while (count > 0 && position < m_count) {
        std::int32_t offset = 0;
        Chunk* c = ChunkAtPosition(position, offset);
        std::uint16_t slot = SlotAt(c, offset);
        while (count > 0 && slot < c->used) {
            const std::uint32_t item = c->items[slot];
            if (item & kRun) {
                const std::int32_t n = ItemCount(item);
                const std::int32_t take = std::min(n, count);
                const bool hidden = item & kHiddenRun;
                if (take == n) {
                    EraseItem(c, slot);
                    if (hidden)
                        AddHidden(c, -1);
                } else {
                    // SlotAt made the run start at this slot, so a partial take removes its front
                    // rows by lowering the length.
                    c->items[slot] = (item & (kRun | kHiddenRun)) | static_cast<std::uint32_t>(n - take);
                }
                AddToChunk(c, -take, hidden ? 0 : -take);
                count -= take;
                if (take < n)
                    break;
            } else {
                NodeData* r = Record(item);
                const std::int32_t rows = r->Rows();
                EraseItem(c, slot);
                --m_records;
                AddToChunk(c, -1, -rows);
                if (rows == 0)
                    AddHidden(c, -1);
                if (records)
                    records->push_back(r);
                --count;
            }
        }
        // Runs of one kind that now meet become one.
        if (slot > 0 && slot < c->used && (c->items[slot - 1] & kRun) &&
            (c->items[slot - 1] & (kRun | kHiddenRun)) == (c->items[slot] & (kRun | kHiddenRun)) &&
            std::int64_t(c->items[slot - 1] & kRunLength) + (c->items[slot] & kRunLength) <= kRunLength) {
            // Joining runs changes no children and no rows, so AddToChunk has nothing to book; two
            // hidden items becoming one still lower the hidden count.
            const bool hidden = c->items[slot] & kHiddenRun;
            c->items[slot - 1] += c->items[slot] & kRunLength;
            EraseItem(c, slot);
            if (hidden)
                AddHidden(c, -1);
        }
        if (c->used == 0)
            RemoveChunk(c);
    }
}

// `delta` is the new number of rows minus the old. The number of children stays, hence the 0
// booked for it.
void ChildList::RowsChanged(const NodeData* record, std::int32_t delta) {
    Chunk* c = m_byNumber[record->chunk];
    AddToChunk(c, 0, delta);
    // The record's rows are the new ones already: a record shown again, or hidden now.
    const std::int32_t now = record->Rows();
    // now - delta is the old number. From 3 rows to none, delta is -3 and the hidden count goes
    // up; from 2 to 5 neither side is zero and it stays.
    if ((now == 0) != (now - delta == 0))
        AddHidden(c, now == 0 ? 1 : -1);
}

// Serves changes of Rows() that were not booked one by one with RowsChanged. Returns how much the
// list's total changed; the number of children is not touched.
std::int32_t ChildList::Recount() {
    const std::int32_t before = m_rows;
    m_rows = 0;
    m_hidden = 0;
    for (Chunk* c : m_order) {
        c->rows = 0;
        c->hidden = 0;
        for (std::uint16_t i = 0; i < c->used; ++i) {
            const std::int32_t rows = ItemRows(c->items[i]);
            c->rows += rows;
            c->hidden += rows == 0 ? 1 : 0;
        }
        m_rows += c->rows;
        m_hidden += c->hidden;
    }
    m_sumsStale = true;
    return m_rows - before;
}

// The range is clamped to the list. Records in it keep their rows, and runs already hidden are
// skipped, or their rows would be taken off twice.
void ChildList::HideVirtual(std::int32_t position, std::int32_t count) {
    position = std::max(position, 0);
    const std::int32_t end = std::min(m_count, position + std::max(count, 0));
    if (position >= end)
        return;
    // Items start at both ends of the range: the runs across them are cut there first (the end
    // first, so that cutting at the start leaves that cut where it is).
    std::int32_t offset = 0;
    Chunk* c = ChunkAtPosition(end, offset);
    static_cast<void>(SlotAt(c, offset));
    c = ChunkAtPosition(position, offset);
    std::uint16_t slot = SlotAt(c, offset);
    while (position < end) {
        // position < end means that children remain, so a next chunk exists.
        if (slot >= c->used) {
            c = m_order[static_cast<std::size_t>(c->order) + 1];
            slot = 0;
            continue;
        }
        const std::uint32_t item = c->items[slot];
        const std::int32_t n = ItemCount(item);
        if ((item & (kRun | kHiddenRun)) == kRun) {
            c->items[slot] = item | kHiddenRun;
            AddToChunk(c, 0, -n);
            AddHidden(c, 1);
        }
        position += n;
        ++slot;
    }
}

// Compacts each chunk in place: `kept` cannot pass `i`, so no unread item is overwritten, and the
// first item is kept, so no chunk ends up empty. Runs on either side of a chunk boundary stay
// separate. Returns the change in rows.
std::int32_t ChildList::ShowAllVirtual() {
    for (Chunk* c : m_order) {
        // Hidden runs become shown ones, and runs that meet so become one.
        std::uint16_t kept = 0;
        std::uint16_t runs = 0;
        for (std::uint16_t i = 0; i < c->used; ++i) {
            std::uint32_t item = c->items[i];
            if (item & kRun)
                item &= ~kHiddenRun;
            if (kept > 0 && (item & kRun) && (c->items[kept - 1] & kRun) &&
                std::int64_t(c->items[kept - 1] & kRunLength) + (item & kRunLength) <= kRunLength) {
                c->items[kept - 1] += item & kRunLength;
                continue;
            }
            runs += (item & kRun) ? 1 : 0;
            c->items[kept++] = item;
        }
        c->used = kept;
        c->runs = runs;
        // Joined runs pull the records behind them to lower slots.
        Renumber(c, 0);
    }
    return Recount();
}

std::vector<NodeData*> ChildList::RecordsInOrder() const {
    std::vector<NodeData*> out;
    out.reserve(m_records);
    ForEachRecord([&out](NodeData* r) { out.push_back(r); });
    return out;
}

// Compares what is stored with a recount from the items, including the records' links back to
// their chunk and slot. Neighbouring runs that could be joined are not an error, since cuts and
// chunk boundaries leave them.
bool ChildList::Check() const {
    bool ok = true;
    std::int32_t count = 0;
    std::int32_t rows = 0;
    std::size_t records = 0;
    for (std::size_t o = 0; o < m_order.size(); ++o) {
        const Chunk* c = m_order[o];
        std::int32_t cc = 0;
        std::int32_t cr = 0;
        std::uint16_t runs = 0;
        std::uint16_t hidden = 0;
        if (c->order != std::int32_t(o) || m_byNumber[c->number] != c || c->used == 0)
            ok = false;
        for (std::uint16_t i = 0; i < c->used; ++i) {
            const std::uint32_t item = c->items[i];
            cc += ItemCount(item);
            cr += ItemRows(item);
            hidden += ItemRows(item) == 0 ? 1 : 0;
            if (item & kRun) {
                ++runs;
            } else {
                ++records;
                const NodeData* r = Record(item);
                if (r->chunk != c->number || r->slot != i)
                    ok = false;
            }
        }
        if (cc != c->count || cr != c->rows || runs != c->runs || hidden != c->hidden)
            ok = false;
        // The sums, where they are current, against the recount of the chunks before.
        if (!m_sumsStale && m_order.size() > 1 && (CountBefore(c) != count || RowsBeforeChunk(c) != rows))
            ok = false;
        count += cc;
        rows += cr;
    }
    return ok && count == m_count && rows == m_rows && records == m_records;
}

} // namespace OndoTreeView
