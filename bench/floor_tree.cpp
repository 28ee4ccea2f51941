// The floor's records (floor_tree.h): the character pool, the open-addressing key hash, and the
// shown-row counts that find a row from the roots down and a record's row from it up.

#include "bench/floor_tree.h"

#include <QHashFunctions>
#include <algorithm>

namespace bench {
namespace {

// Keeps a tree as plain records, each added after its parent, and answers which record has a given
// key and which one stands in a given shown row. Add stores both texts in the pool, links the
// record into its parent's child list and enters its key in the hash. Add and Expand pass changes
// in the shown counts up through AddShown, while ExpandAll works them all out afresh. RecordAtRow
// and RowOf read the counts as running sums, which RowsBefore rebuilds once a list has been marked
// stale.
constexpr std::uint32_t kBlockShift = 16;
constexpr std::size_t kBlockChars = std::size_t{1} << kBlockShift;

} // namespace

// A block reserves its whole capacity at the start and is not filled beyond it, so a view from
// Chars stays good while more texts are added, until Clear.
FloorTree::CharRef FloorTree::Store(QStringView s) {
    const std::size_t n = static_cast<std::size_t>(s.size());
    // A text longer than a block gets a block of its own.
    if (m_pool.empty() || m_pool.back().size() + n > kBlockChars) {
        m_pool.emplace_back();
        m_pool.back().reserve(std::max(n, kBlockChars));
    }
    std::vector<char16_t>& block = m_pool.back();
    // The low 16 bits are the offset in the block and the bits above them the block's number:
    // 0x2000A is character 10 of block 2.
    const CharRef ref{static_cast<std::uint32_t>((m_pool.size() - 1) << kBlockShift | block.size()),
                      static_cast<std::uint32_t>(n)};
    block.insert(block.end(), s.utf16(), s.utf16() + n);
    return ref;
}

QStringView FloorTree::Chars(CharRef r) const {
    // An empty text stored while the last block is exactly full has offset 65536, which spills
    // into the block number, so its position must not be looked up.
    if (r.size == 0)
        return {};
    const std::vector<char16_t>& block = m_pool[r.at >> kBlockShift];
    return QStringView(block.data() + (r.at & (kBlockChars - 1)), static_cast<qsizetype>(r.size));
}

// The parent must be in m_recs already, which gives a child a greater id than its parent.
// Duplicate keys are not looked for: each record gets a slot, and Find returns the first it meets.
FloorTree::Id FloorTree::Add(Id parent, QStringView key, QStringView text) {
    const Id id = static_cast<Id>(m_recs.size());
    Rec rec;
    rec.key = Store(key);
    rec.text = Store(text);
    rec.parent = parent;
    ChildList* list = &m_roots;
    if (parent >= 0) {
        Rec& p = m_recs[Index(parent)];
        if (p.children < 0) {
            p.children = static_cast<std::int32_t>(m_lists.size());
            m_lists.emplace_back();
        }
        // Taken only after emplace_back, which may move the lists.
        list = &m_lists[Index(p.children)];
    }
    rec.pos = static_cast<std::int32_t>(list->ids.size());
    list->ids.push_back(id);
    list->stale = true;
    m_recs.push_back(rec);
    if (!key.isEmpty())
        InsertSlot(id, static_cast<std::uint32_t>(qHash(key)));
    if (parent < 0)
        m_rootShown += 1;
    else if (m_recs[Index(parent)].expanded)
        AddShown(parent, 1);
    return id;
}

void FloorTree::InsertSlot(Id rec, std::uint32_t hash) {
    // Grows before the table would be more than half full: 16 slots take 8 keys, and the ninth
    // makes (8 + 1) * 2 = 18 and doubles them to 32. The stored hashes spare reading the keys
    // again.
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(16, m_slots.size() * 2));
        old.swap(m_slots);
        m_used = 0;
        for (const Slot& s : old) {
            if (s.rec >= 0)
                InsertSlot(s.rec, s.hash);
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].rec >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {rec, hash};
    ++m_used;
}

FloorTree::Id FloorTree::Find(QStringView key) const {
    if (m_slots.empty() || key.isEmpty())
        return -1;
    const auto hash = static_cast<std::uint32_t>(qHash(key));
    const std::size_t mask = m_slots.size() - 1;
    // A free slot ends the search. That holds because slots are not freed one by one, and at least
    // half of them are free.
    for (std::size_t i = hash & mask; m_slots[i].rec >= 0; i = (i + 1) & mask) {
        if (m_slots[i].hash == hash && Chars(m_recs[Index(m_slots[i].rec)].key) == key)
            return m_slots[i].rec;
    }
    return -1;
}

void FloorTree::Clear() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<Rec>().swap(m_recs);
    std::vector<ChildList>().swap(m_lists);
    m_roots = {};
    m_rootShown = 0;
    std::vector<std::vector<char16_t>>().swap(m_pool);
    std::vector<Slot>().swap(m_slots);
    m_used = 0;
}

int FloorTree::Depth(Id id) const {
    int depth = 0;
    for (Id p = Parent(id); p >= 0; p = Parent(p))
        ++depth;
    return depth;
}

const FloorTree::ChildList* FloorTree::ListOf(Id parent) const {
    if (parent < 0)
        return &m_roots;
    const std::int32_t list = m_recs[Index(parent)].children;
    return list < 0 ? nullptr : &m_lists[Index(list)];
}

FloorTree::ChildList& FloorTree::SiblingsOf(const Rec& r) {
    return r.parent < 0 ? m_roots : m_lists[Index(m_recs[Index(r.parent)].children)];
}

// The record must be expanded itself. The walk stops below a collapsed ancestor, whose count has
// to stay 0; Expand on that ancestor later sums what was gathered beneath it.
void FloorTree::AddShown(Id id, std::int32_t delta) {
    for (;;) {
        Rec& r = m_recs[Index(id)];
        const bool had = r.shown > 0;
        r.shown += delta;
        ChildList& siblings = SiblingsOf(r);
        siblings.stale = true;
        if (had != (r.shown > 0))
            siblings.withRows += had ? -1 : 1;
        if (r.parent < 0) {
            m_rootShown += delta;
            return;
        }
        if (!m_recs[Index(r.parent)].expanded)
            return;
        id = r.parent;
    }
}

void FloorTree::Expand(Id id) {
    Rec& r = m_recs[Index(id)];
    if (r.expanded)
        return;
    // Set even without children, so that a child added later is shown at once.
    r.expanded = true;
    const ChildList* list = ListOf(id);
    if (!list)
        return;
    std::int32_t rows = 0;
    // A child counts its own row and those below it: two children, one with 3 rows shown, make 1 +
    // 4 = 5.
    for (Id c : list->ids)
        rows += 1 + m_recs[Index(c)].shown;
    AddShown(id, rows);
}

void FloorTree::ExpandAll() {
    // Children come after their parents in the vector, so one pass from the end sums every subtree.
    for (ChildList& list : m_lists) {
        list.withRows = 0;
        list.stale = true;
    }
    m_roots.withRows = 0;
    m_roots.stale = true;
    for (std::size_t i = m_recs.size(); i-- > 0;) {
        Rec& r = m_recs[i];
        r.shown = 0;
        if (r.children >= 0) {
            r.expanded = true;
            for (Id c : m_lists[Index(r.children)].ids)
                r.shown += 1 + m_recs[Index(c)].shown;
        }
        if (r.shown > 0)
            SiblingsOf(r).withRows += 1;
    }
    m_rootShown = 0;
    for (Id root : m_roots.ids)
        m_rootShown += 1 + m_recs[Index(root)].shown;
}

void FloorTree::ExpandAncestors(Id id) {
    for (Id p = Parent(id); p >= 0; p = Parent(p))
        Expand(p);
}

// With children showing 2 and 0 rows, the sums are 0, 3, 4. Row 2 falls to the first child; taking
// off its start (0) and its own row (1) leaves row 1 of its list.
FloorTree::Id FloorTree::RecordAtRow(std::int32_t row) const {
    if (row < 0 || row >= m_rootShown)
        return -1;
    const ChildList* list = &m_roots;
    for (;;) {
        // Without rows below any child, the row is the child's position.
        if (list->withRows == 0)
            return list->ids[Index(row)];
        // The last child whose rows start at or before the row.
        const std::vector<std::int32_t>& before = RowsBefore(*list);
        const auto at = std::upper_bound(before.begin(), before.end() - 1, row) - 1;
        const Id child = list->ids[Index(static_cast<std::int32_t>(at - before.begin()))];
        row -= *at;
        if (row == 0)
            return child;
        row -= 1;
        list = ListOf(child);
    }
}

const std::vector<std::int32_t>& FloorTree::RowsBefore(const ChildList& list) const {
    if (list.stale) {
        list.rowsBefore.resize(list.ids.size() + 1);
        std::int32_t rows = 0;
        for (std::size_t i = 0; i < list.ids.size(); ++i) {
            list.rowsBefore[i] = rows;
            rows += 1 + m_recs[Index(list.ids[i])].shown;
        }
        list.rowsBefore.back() = rows;
        list.stale = false;
    }
    return list.rowsBefore;
}

std::int32_t FloorTree::OffsetInParent(Id id) const {
    const Rec& r = m_recs[Index(id)];
    const ChildList* list = ListOf(r.parent);
    return list->withRows == 0 ? r.pos : RowsBefore(*list)[Index(r.pos)];
}

// Meaningful only while all ancestors are expanded. The second child of the first root gets 1 + (1
// + 0) = 2.
std::int32_t FloorTree::RowOf(Id id) const {
    std::int32_t row = OffsetInParent(id);
    for (Id p = Parent(id); p >= 0; p = Parent(p))
        row += 1 + OffsetInParent(p);
    return row;
}

FloorTree::Id FloorTree::NextShown(Id id) const {
    const Rec& r = m_recs[Index(id)];
    if (r.expanded && r.children >= 0)
        return m_lists[Index(r.children)].ids.front();
    // With no rows below, the next row belongs to the following sibling of the record or of its
    // nearest ancestor that has one.
    for (Id at = id; at >= 0; at = Parent(at)) {
        const Rec& a = m_recs[Index(at)];
        const ChildList* siblings = ListOf(a.parent);
        if (Index(a.pos) + 1 < siblings->ids.size())
            return siblings->ids[Index(a.pos) + 1];
    }
    return -1;
}

} // namespace bench
