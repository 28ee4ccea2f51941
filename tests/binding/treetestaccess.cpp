/*
 * Forwards row questions to the tree's own row functions, wrapping and unwrapping the binding's
 * Node on the way, and reaches the model through the tree's layout to check its index.
 */
#include "binding/treetestaccess.h"

#include "ondotreeview/treeview_p.h"
#include "treecontrol/treeview.h"

namespace ondo {

std::int32_t TreeTestAccess::RowCount(const TreeView& tree) {
    return tree.rowCount();
}

Node TreeTestAccess::NodeAtRow(const TreeView& tree, std::int32_t row) {
    return Node(tree.nodeAtRow(row));
}

std::int32_t TreeTestAccess::RowOfNode(const TreeView& tree, const Node& node) {
    return tree.rowOf(node.Core());
}

bool TreeTestAccess::CheckIndex(const TreeView& tree) {
    return OndoTreeView::LayoutOf(&tree).Model().CheckIndex();
}

} // namespace ondo
