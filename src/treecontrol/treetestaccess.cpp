/*
 * Answers questions about a tree's rows by asking the model behind its layout directly, in both
 * directions between node and row.
 */
#include "treecontrol/treetestaccess.h"

#include "treecontrol/corenames.h"
#include "treecontrol/treeview.h"

namespace ondo {

std::int32_t TreeTestAccess::RowCount(const TreeView& tree) {
    return tree.Layout().Model().RowCount();
}

Node TreeTestAccess::NodeAtRow(const TreeView& tree, std::int32_t row) {
    return Node(tree.Layout().Model().NodeAtRow(row));
}

std::int32_t TreeTestAccess::RowOfNode(const TreeView& tree, const Node& node) {
    TreeModel& model = tree.Layout().Model();
    // The null test comes first, and a node of another tree gives -1 instead of being looked up
    // here.
    if (node.IsNothing() || TreeModel::ModelOf(node.Data()) != &model)
        return -1;
    return model.RowOf(node.Data());
}

bool TreeTestAccess::CheckIndex(const TreeView& tree) {
    return tree.Layout().Model().CheckIndex();
}

} // namespace ondo
