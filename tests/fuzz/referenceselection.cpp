// The reference record's selection: what each selection call of the tree must leave, worked out on
// the record's own nodes. In SingleSelection the current node is the selection; in the other modes
// the calls apply Qt's selection commands to any set of nodes: Clear first, then Deselect, else
// Toggle, else Select, as QItemSelectionModel::select() merges them.

#include "referencetree.h"

#include <unordered_set>

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

using F = QItemSelectionModel;

// The one change a command makes after its Clear: Deselect outweighs Toggle, which outweighs Select.
F::SelectionFlag ChangeOf(ReferenceTree::Flags command) {
    if (command & F::Deselect)
        return F::Deselect;
    if (command & F::Toggle)
        return F::Toggle;
    if (command & F::Select)
        return F::Select;
    return F::NoUpdate;
}

} // namespace

std::vector<ReferenceTree::Entry*> ReferenceTree::Selected() const {
    std::vector<Entry*> out;
    for (Entry* e : PreOrder())
        if (e->selected)
            out.push_back(e);
    return out;
}

void ReferenceTree::SelectOnly(Entry* node) {
    for (Entry* e : m_nodes)
        e->selected = e == node;
}

void ReferenceTree::MakeCurrent(Entry* node) {
    m_current = node;
    if (m_mode == TreeView::SingleSelection)
        SelectOnly(node);
}

void ReferenceTree::SetMode(SelectionMode mode) {
    if (mode == m_mode)
        return; // the tree changes nothing either
    m_mode = mode;
    if (mode == TreeView::SingleSelection)
        SelectOnly(m_current);
    else if (mode == TreeView::NoSelection)
        SelectOnly(nullptr);
}

void ReferenceTree::ApplyCommand(const std::vector<Entry*>& named, Flags command) {
    const F::SelectionFlag change = ChangeOf(command);
    if (m_mode == TreeView::SingleSelection) {
        // One node, the current one: the first node named takes it, or leaves it.
        Entry* node = named.empty() ? nullptr : named.front();
        const bool isCurrent = node && node == m_current;
        if (change == F::Select || change == F::Toggle) {
            if (change == F::Toggle && isCurrent && !(command & F::Clear))
                MakeCurrent(nullptr);
            else if (node)
                MakeCurrent(node);
        } else if ((command & F::Clear) || (change == F::Deselect && isCurrent)) {
            MakeCurrent(nullptr);
        }
        return;
    }
    if (command & F::Clear)
        SelectOnly(nullptr);
    for (Entry* e : named) {
        if (change == F::Select)
            e->selected = true;
        else if (change == F::Deselect)
            e->selected = false;
        else if (change == F::Toggle)
            e->selected = !e->selected;
    }
}

void ReferenceTree::SetCurrentNode(Entry* node, Flags command) {
    MakeCurrent(node);
    if (node && command != F::NoUpdate)
        ApplyCommand({node}, command);
}

void ReferenceTree::SetSelected(Entry* node, bool selected) {
    if (m_mode == TreeView::SingleSelection) {
        if (selected)
            MakeCurrent(node);
        else if (node == m_current)
            MakeCurrent(nullptr);
        return;
    }
    node->selected = selected;
}

void ReferenceTree::SelectAll(const std::vector<const Entry*>& shown) {
    if (m_mode == TreeView::SingleSelection || m_mode == TreeView::NoSelection)
        return;
    const std::unordered_set<const Entry*> rows(shown.begin(), shown.end());
    for (Entry* e : m_nodes)
        e->selected = rows.count(e) != 0;
}

void ReferenceTree::ClearSelection() {
    if (m_mode == TreeView::SingleSelection)
        MakeCurrent(nullptr);
    else
        SelectOnly(nullptr);
}

void ReferenceTree::Adopt(const TreeView& view) {
    m_mode = view.selectionMode();
    for (Entry* e : m_nodes)
        e->selected = e->handle.isSelected();
    m_current = Find(view.currentNode());
}

} // namespace fuzz
