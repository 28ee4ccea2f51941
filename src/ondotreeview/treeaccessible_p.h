#pragma once
// What the tree view's accessible interfaces (treeaccessible.cpp) and its notifications
// (treeaccessible_events.cpp) share: the cache of row interfaces, which changes of the tree prune.

namespace OndoTreeView {

class TreeView;

// Rows of nodes that left `tree` are dropped from its interface's cache at the next lookup.
void NoteRowsRemoved(const TreeView* tree);
// Every row interface of `tree` is dropped (the tree was cleared).
void DropAllRows(const TreeView* tree);

} // namespace OndoTreeView
