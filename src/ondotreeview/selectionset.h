#pragma once
// The selected nodes of a tree: for each parent whose children hold some, the runs of selected
// positions among those children. A run covers records and virtual rows alike and makes no record,
// so selecting a whole branch of any size is one run. Changes of a child list shift the runs after
// the change; a parent that loses its children loses its runs.

#include <cstdint>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <vector>

namespace OndoTreeView {

struct NodeData;

class SelectionSet {
public:
    // A run of a parent's children, both ends included.
    struct Span {
        NodeData* parent;
        std::int32_t first;
        std::int32_t last;
    };
    using Spans = std::vector<Span>;
    // The runs of one parent, first position -> last position. Their nodes come from the set's
    // pool, so that clearing 10^5 runs hands their memory back without 10^5 calls to free().
    using Runs = std::pmr::map<std::int32_t, std::int32_t>;

    SelectionSet() = default;
    SelectionSet(const SelectionSet&) = delete;
    SelectionSet& operator=(const SelectionSet&) = delete;

    bool Empty() const { return m_byParent.empty(); }
    // The number of selected positions.
    std::int64_t Count() const { return m_count; }
    bool Contains(const NodeData* parent, std::int32_t position) const;
    // The parent's runs; null when none of its children is selected.
    const Runs* RunsOf(const NodeData* parent) const;
    // Every parent with runs, in no particular order.
    template <class Visit> void ForEachParent(Visit&& visit) const {
        for (const auto& [parent, runs] : m_byParent)
            visit(const_cast<NodeData*>(parent), runs);
    }

    // Selects, deselects or toggles the positions first..last of parent's children; appends what
    // changed to `added` and `removed` (either may be null).
    void Add(NodeData* parent, std::int32_t first, std::int32_t last, Spans* added);
    void Remove(NodeData* parent, std::int32_t first, std::int32_t last, Spans* removed);
    void Toggle(NodeData* parent, std::int32_t first, std::int32_t last, Spans* added, Spans* removed);
    // Deselects everything but `keep` (spans of possibly many parents); appends what went.
    void RemoveAllBut(const Spans& keep, Spans* removed);

    // `count` children were inserted at `position` of parent's: the runs after shift, a run across
    // the place splits, and the new children are not selected.
    void Inserted(const NodeData* parent, std::int32_t position, std::int32_t count);
    // `count` children from `position` left parent's list: they leave the selection, and the runs
    // after shift back. Answers whether any of them was selected.
    bool Removed(const NodeData* parent, std::int32_t position, std::int32_t count);
    // The selected positions among `count` children from `position`, relative to `position`, as
    // runs (for a move: take them before, put them back after).
    std::vector<std::pair<std::int32_t, std::int32_t>> RunsIn(const NodeData* parent, std::int32_t position,
                                                              std::int32_t count) const;
    // The parent lost every child (or left the tree): its runs go. Answers whether it had any.
    bool DropParent(const NodeData* parent);
    void Clear() {
        m_byParent.clear();
        m_pool.release();
        m_count = 0;
    }

private:
    // Adds first..last to runs that hold none of it.
    void Insert(Runs& runs, std::int32_t first, std::int32_t last);
    // Moves the runs from `from` on by `delta` positions, in O(runs moved).
    static void ShiftFrom(Runs& runs, Runs::iterator from, std::int32_t delta);

    std::pmr::unsynchronized_pool_resource m_pool; // declared first: it outlives the runs
    std::unordered_map<const NodeData*, Runs> m_byParent;
    std::int64_t m_count = 0;
};

} // namespace OndoTreeView
