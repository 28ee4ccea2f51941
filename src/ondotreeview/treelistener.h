#pragma once
// The one channel through which a tree's node store tells its consumers (the view, assistive
// technology) what changed: rows that appeared or went, a node's expansion, the selection, a
// node's caption, check mark or looks, and a request to bring a node into view. Row numbers cost
// a lookup, so the store computes them only while a listener asks for them (WantsRows); a tree that
// nobody reads that way pays nothing for them.

#include "ondotreeview/callout.h"
#include "ondotreeview/selectionset.h"

#include <cstdint>

namespace OndoTreeView {

struct NodeData;

class TreeListener {
public:
    enum class NodeChange {
        Caption,    // the caption or the item number
        Checked,    // the check mark
        Expandable, // the node gained its first child or lost its last
        Looks,      // formatting: colors, fonts, options, images
    };

    virtual ~TreeListener() = default;
    // Whether the rows passed below are wanted now; when no listener wants them they are -1.
    virtual bool WantsRows() const { return false; }
    // `node` was added; `row` is its row, -1 when it is not shown.
    virtual void NodeInserted(NodeData* node, std::int32_t row) = 0;
    // `count` children were added at `position` of `parent`'s children, virtual rows or nodes moved
    // there; they show `rows` rows from `row` (-1 when they are not shown).
    virtual void RowsInserted(NodeData* parent, std::int32_t position, std::int32_t count, std::int32_t row,
                              std::int32_t rows) = 0;
    // `node` moved with its subtree, which shows `rows` rows, and now shows at `row` (-1 when not
    // shown); where it left was told first, as rows removed.
    virtual void NodeMoved(NodeData* node, std::int32_t row, std::int32_t rows) = 0;
    // A subtree left `parent`'s children, where it was the last child when `wasLast`; it showed
    // `count` rows from `row` (-1: it was not shown).
    virtual void RowsRemoved(NodeData* parent, bool wasLast, std::int32_t row, std::int32_t count) = 0;
    // Every node left the tree.
    virtual void Cleared() = 0;
    // The shown rows changed all at once (a filter set, changed or cleared): every row may be
    // another node's now. No node left the tree.
    virtual void RowsReset() {}
    // `node` (at `row`, -1 when not shown) was expanded or collapsed.
    virtual void ExpansionChanged(NodeData* node, std::int32_t row) = 0;
    // The current node moved from `previous` to `current` (either may be null).
    virtual void CurrentChanged(NodeData* previous, NodeData* current) = 0;
    // Runs of children were selected and deselected (selectionset.h).
    virtual void SelectionSpansChanged(const SelectionSet::Spans& /*selected*/,
                                       const SelectionSet::Spans& /*deselected*/) {}
    // `node` changed (null for Looks: something of the tree's looks).
    virtual void NodeChanged(NodeData* node, NodeChange change) = 0;
    // Code asked for `node` to be scrolled into view; its ancestors are expanded already.
    virtual void ShowRequested(NodeData*) {}
    // Code asked `node`, marked as having children on demand, to open: its children are to be
    // loaded first. The listener that loads them (the view's, which raises its fetch signal)
    // answers whether the store survived that; the others do nothing.
    virtual Alive OpenRequested(NodeData*) { return Alive::Yes; }
};

} // namespace OndoTreeView
