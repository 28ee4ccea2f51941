#pragma once
// What the tree view's accessible interfaces (treeaccessible.cpp) and its notifications
// (treeaccessible_events.cpp) share: the user's gestures that assistive technology performs, which
// raise the control's events, and the cache of row interfaces.

#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

namespace ondo {

// The tree view's own gestures and state that its accessible interfaces act through.
struct TreeViewAccess {
    static bool Alive(const TreeView& t) { return t.m_view && !t.m_view->destroying; }
    static void Select(TreeView& t, NodeData* n) { t.SelectByUser(n); }
    static void Expand(TreeView& t, NodeData* n) { t.ExpandByUser(n); }
    static void Collapse(TreeView& t, NodeData* n) { t.CollapseByUser(n); }
    static void ToggleCheck(TreeView& t, NodeData* n) { t.ToggleCheckByUser(n); }
    static TreeListener* Listener(const TreeView& t) {
        return t.m_view ? t.m_view->accessibility.get() : nullptr;
    }
};

// Rows of nodes that left `tree` are dropped from its interface's cache at the next lookup.
void NoteRowsRemoved(const TreeView* tree);
// Every row interface of `tree` is dropped (the tree was cleared).
void DropAllRows(const TreeView* tree);

} // namespace ondo
