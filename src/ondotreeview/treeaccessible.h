#pragma once
// The tree view as assistive technology sees it, through Qt's accessibility framework: an
// interface of role Tree with a table interface (one column, a row per shown node), and for each
// shown row a TreeItem child with table-cell and action interfaces. Row interfaces are made when a
// client asks for them, cached by node, and dropped once their node leaves the tree.
//
// Notifications go out only while accessibility is active. Appending a node sends a row-inserted
// change (never a reset), so a client follows the events log at a million rows at the cost of
// one row.
//
// A row's level (1 for a root node) is read from its description, "level n": Qt 6.4's
// accessibility offers no attribute for an item's level that the bridge would pass on.

#include "ondotreeview/treelistener.h"

#include <memory>

namespace OndoTreeView {

class TreeModel;
class TreeView;

// Registers the tree view's interface factory with Qt; the first tree view does it, and it may be
// called again at no cost.
void InstallTreeAccessibility();

// The listener that turns the changes of `tree`'s node store, `model`, into accessibility
// notifications.
std::unique_ptr<TreeListener> MakeTreeAccessibilityListener(TreeView* tree, TreeModel& model);

// The tree has gained the focus: the focused row (the current node) is announced. `listener` is the
// one MakeTreeAccessibilityListener made for the tree.
void NotifyTreeFocus(TreeView* tree, TreeListener* listener);

// The tree is being destroyed: its interfaces stop reading it and drop their rows.
void DetachTreeAccessibility(TreeView* tree);

} // namespace OndoTreeView
