#pragma once
// What a node store keeps while a filter stands (treemodel.h, "Filters"); nothing while none does.

#include "ondotreeview/treemodel.h"

#include <OndoTreeView/node.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace OndoTreeView {

struct TreeModel::FilterState {
    // Shared, so that a pass keeps the test alive while a call of it destroys the tree.
    std::shared_ptr<const FilterTest> test;
    FilterMode mode = FilterMode::KeepAncestors;
    // The matches strictly below each node that has any; a node not in the table has none.
    std::unordered_map<const NodeData*, std::int32_t> below;
    // The nodes expanded before the filter, with the user's expansions and collapses since: what
    // clearing the filter restores. The handles keep the records from being reused while listed.
    std::unordered_map<const NodeData*, Node> expanded;
    // The virtual branches whose sources answered which rows match the text: the matching
    // positions, ascending, and a handle that keeps the parent's record from being reused.
    struct Branch {
        Node parent; // null for the top level
        std::vector<std::int32_t> matches;
    };
    std::unordered_map<const NodeData*, Branch> branches;
    // The nodes the last change hid: the selection leaves them.
    std::vector<NodeData*> hidden;
};

} // namespace OndoTreeView
