#pragma once
// The benchmark's floor, which is no peer: the least a tree must keep to do the workloads. Plain
// records in one vector, their characters in a pool of fixed blocks, an open-addressing hash from
// key to record, and per record the count of shown rows below it, so that a row is found by
// walking down from the roots.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace bench {

class FloorTree {
public:
    using Id = std::int32_t; // a record's position; -1 for none (or the invisible root)

    Id Add(Id parent, QStringView key, QStringView text);
    Id Find(QStringView key) const;
    void Clear();

    QStringView Text(Id id) const { return Chars(m_recs[Index(id)].text); }
    Id Parent(Id id) const { return m_recs[Index(id)].parent; }
    bool HasChildren(Id id) const { return m_recs[Index(id)].children >= 0; }
    int Depth(Id id) const;

    void Expand(Id id);
    void ExpandAll();
    // Expands the record's ancestors, as scrolling a record into view does.
    void ExpandAncestors(Id id);

    std::int32_t RowCount() const { return m_rootShown; }
    Id RecordAtRow(std::int32_t row) const;
    std::int32_t RowOf(Id id) const;
    // The record shown in the row below this one's, or -1.
    Id NextShown(Id id) const;

private:
    struct CharRef {
        std::uint32_t at = 0; // position in the pool
        std::uint32_t size = 0;
    };
    struct Rec {
        CharRef key;
        CharRef text;
        Id parent = -1;
        std::int32_t pos = 0;       // among its siblings
        std::int32_t shown = 0;     // rows shown below it: 0 while collapsed
        std::int32_t children = -1; // its child list in m_lists, or -1
        bool expanded = false;
    };
    struct ChildList {
        std::vector<Id> ids;
        std::int32_t withRows = 0; // children showing rows below them
        // The rows before each child and after the last, rebuilt when asked for after a change.
        mutable std::vector<std::int32_t> rowsBefore;
        mutable bool stale = true;
    };
    struct Slot {
        Id rec = -1;
        std::uint32_t hash = 0;
    };

    static std::size_t Index(Id id) { return static_cast<std::size_t>(id); }
    CharRef Store(QStringView s);
    QStringView Chars(CharRef r) const;
    void InsertSlot(Id rec, std::uint32_t hash);
    const ChildList* ListOf(Id parent) const; // null for a record without children
    ChildList& SiblingsOf(const Rec& r);
    // Adds `delta` shown rows below `id` and carries them up while the ancestors are expanded.
    void AddShown(Id id, std::int32_t delta);
    const std::vector<std::int32_t>& RowsBefore(const ChildList& list) const;
    // The first row of a child within its parent's rows (0 for the first child).
    std::int32_t OffsetInParent(Id id) const;

    std::vector<Rec> m_recs;
    std::vector<ChildList> m_lists;
    ChildList m_roots;
    std::int32_t m_rootShown = 0; // rows shown in the whole tree
    std::vector<std::vector<char16_t>> m_pool;
    std::vector<Slot> m_slots; // a power of two, at most half full
    std::size_t m_used = 0;
};

} // namespace bench
