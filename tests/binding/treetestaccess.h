#pragma once
// What the binding's tests read of a tree view beyond its API: its shown rows by number, and the
// row index checked against a recount.

#include "treecontrol/node.h"

#include <cstdint>

namespace ondo {

class TreeView;

struct TreeTestAccess {
    static std::int32_t RowCount(const TreeView& tree);
    // None when out of range.
    static Node NodeAtRow(const TreeView& tree, std::int32_t row);
    // -1 when the node is not shown (or not in this tree).
    static std::int32_t RowOfNode(const TreeView& tree, const Node& node);
    // Recounts the shown rows from scratch and compares with the kept index.
    static bool CheckIndex(const TreeView& tree);
};

} // namespace ondo
