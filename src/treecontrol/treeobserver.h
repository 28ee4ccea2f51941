#pragma once
// What a tree's node store tells an observer beyond the repaints its view needs: which shown rows
// appeared or went, which node's expansion, selection, caption or check mark changed. Assistive
// technology follows a tree through it. Rows are computed only while the observer listens, so a
// tree that nobody reads pays nothing for it.

#include <cstdint>

namespace ondo {

struct NodeData;

class TreeObserver {
public:
    enum class NodeChange { Caption, Checked, Expandable };

    virtual ~TreeObserver() = default;
    // Whether the calls below are wanted now; the model skips them (and their row lookups) when not.
    virtual bool Listening() const = 0;
    // `node` was added; `row` is its row, -1 when it is not shown.
    virtual void NodeInserted(NodeData* node, std::int32_t row) = 0;
    // A subtree left the tree; it showed `count` rows from `row` (-1: it was not shown).
    virtual void RowsRemoved(std::int32_t row, std::int32_t count) = 0;
    // Every node left the tree.
    virtual void Cleared() = 0;
    // `node` (at `row`, -1 when not shown) was expanded or collapsed.
    virtual void ExpansionChanged(NodeData* node, std::int32_t row) = 0;
    // The selection moved from `previous` to `current` (either may be null).
    virtual void SelectionChanged(NodeData* previous, NodeData* current) = 0;
    virtual void NodeChanged(NodeData* node, NodeChange change) = 0;
};

} // namespace ondo
