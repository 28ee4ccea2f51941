// The model adapter's selection (modeladapter.h): the tree's selection and current node and a
// selection model's kept in step both ways, in ranges, whoever changed either side.

#include "ondotreeview/modeladapter_p.h"

#include <QAbstractItemModel>
#include <algorithm>

namespace OndoTreeView {

// --- The selection, both ways ------------------------------------------------------------------
//
// The tree tells its changes as ranges of siblings, the selection model as ranges of rows; each
// range becomes one range of the other side, so selecting a branch of a million rows is one range
// each way and makes no node of its rows. While one side is copied to the other, what the other
// raises in turn is its echo and is ignored (`syncing`).

bool ModelAdapter::Private::ToItemSelection(const NodeSelection& ranges, QItemSelection& out) {
    // Ranges of one parent come together: its index is looked up once for them.
    Node parentNode;
    QModelIndex parent;
    bool looked = false;
    for (const NodeRange& r : ranges) {
        if (!IsLoaded(r.parent) || r.first > r.last)
            continue; // not the model's rows
        if (!looked || r.parent != parentNode) {
            parent = root;
            if (!r.parent.isNull() && !IndexOf(r.parent, parent))
                return false;
            parentNode = r.parent;
            looked = true;
        }
        if (!r.parent.isNull() && !parent.isValid())
            continue;
        QModelIndex first, last;
        if (!Read([&] {
                first = model->index(r.first, 0, parent);
                last = model->index(r.last, 0, parent);
            }))
            return false;
        if (first.isValid() && last.isValid())
            out.append(QItemSelectionRange(first, last));
    }
    return true;
}

bool ModelAdapter::Private::BranchOf(const QModelIndex& parent, bool load, Node& branch, bool& found) {
    // The node whose children show `parent`'s rows (null: the top level). Where `load`, the branches
    // down to it are read (not opened), so that a selection in a branch the tree has not read yet is
    // kept there; otherwise such rows are not in the tree, and `found` is false.
    branch = Node();
    found = false;
    if (!model || (rooted && !root.isValid()))
        return true;
    if (IsRoot(parent)) {
        found = IsLoaded(Node());
        return true;
    }
    if (!IsShown(parent))
        return true;
    if (!load) {
        Place place;
        Node holder;
        int row = 0;
        if (!Locate(parent, place, branch, holder, row))
            return false;
        found = place == Place::Loaded;
        return true;
    }
    if (!LoadNode(parent, branch))
        return false;
    if (branch.isNull())
        return true;
    if (!IsLoaded(branch)) {
        branch.setChildrenOnDemand(false);
        if (!Load(branch, parent))
            return false;
    }
    found = IsLoaded(branch);
    return true;
}

bool ModelAdapter::Private::ToNodeSelection(const QItemSelection& ranges, bool load, NodeSelection& out) {
    // Ranges of one parent mostly come together: its branch is looked up once for them.
    QModelIndex lastParent;
    Node branch;
    bool found = false, looked = false;
    for (const QItemSelectionRange& r : ranges) {
        bool valid = false;
        QModelIndex parent;
        if (!Read([&] {
                valid = r.isValid() && r.model() == model;
                if (valid)
                    parent = r.parent();
            }))
            return false;
        if (!valid)
            continue;
        if (!looked || parent != lastParent) {
            if (!BranchOf(parent, load, branch, found))
                return false;
            lastParent = parent;
            looked = true;
        }
        if (!found)
            continue;
        const int first = std::max(r.top(), 0);
        const int last = std::min(r.bottom(), ChildCount(branch) - 1);
        if (first <= last)
            out.push_back({branch, first, last});
    }
    return true;
}

void ModelAdapter::Private::TreeSelectionChanged(const NodeSelection& selected,
                                                 const NodeSelection& deselected) {
    if (syncing || !selection)
        return;
    const ScopedSet sync(life, syncing, true);
    if (Single()) {
        // The selection is the current node. When the current node moved, currentNodeChanged()
        // follows and selects its row alone; otherwise (the mode changed) that row alone stays.
        const Node current = view->currentNode();
        QModelIndex index;
        if (!IndexOf(current, index) || !selection || index != selection->currentIndex())
            return;
        const bool selects = index.isValid() && view->isSelected(current);
        static_cast<void>(Call([&] {
            if (selects)
                selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                selection->clearSelection();
        }));
        return;
    }
    QItemSelection on, off;
    if (!ToItemSelection(deselected, off) || !ToItemSelection(selected, on))
        return;
    if (!off.isEmpty() &&
        !Call([&] { selection->select(off, QItemSelectionModel::Deselect | QItemSelectionModel::Rows); }))
        return;
    if (!on.isEmpty() && selection)
        static_cast<void>(
            Call([&] { selection->select(on, QItemSelectionModel::Select | QItemSelectionModel::Rows); }));
}

void ModelAdapter::Private::TreeCurrentChanged(const Node& current) {
    if (syncing || !selection)
        return;
    const ScopedSet sync(life, syncing, true);
    QModelIndex index;
    if (!IndexOf(current, index) || !selection)
        return;
    const bool single = Single();
    static_cast<void>(Call([&] {
        if (!single)
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else if (index.isValid())
            selection->setCurrentIndex(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->clear();
    }));
}

void ModelAdapter::Private::CurrentChanged(const QModelIndex& current) {
    if (syncing)
        return;
    const ScopedSet sync(life, syncing, true);
    Node node;
    if (!LoadNode(current, node))
        return;
    if (!Single()) {
        if (node != view->currentNode())
            static_cast<void>(Call([&] { view->setCurrentNode(node, QItemSelectionModel::NoUpdate); }));
        return;
    }
    if (node.isNull()) {
        view->selectedNode().setSelected(false);
        return;
    }
    node.setSelected(true);
    static_cast<void>(Call([&] { node.ensureVisible(); }));
}

void ModelAdapter::Private::SelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    if (syncing || Single())
        return;
    if (!Steady()) {
        // Changed from deep inside the adapter's calls: shown afresh from the event loop.
        QueueResync();
        return;
    }
    const ScopedSet sync(life, syncing, true);
    NodeSelection off, on;
    if (!ToNodeSelection(deselected, false, off))
        return;
    if (!off.isEmpty() && !Call([&] { view->select(off, QItemSelectionModel::Deselect); }))
        return;
    if (!ToNodeSelection(selected, true, on))
        return;
    if (!on.isEmpty())
        static_cast<void>(Call([&] { view->select(on, QItemSelectionModel::Select); }));
}

void ModelAdapter::Private::ShowSelection() {
    // The whole of the selection model's selection and its current index, in the modes that select
    // many; in single selection, the current index where the tree lost its node.
    if (!selection || !model)
        return;
    if (Single()) {
        if (view->selectedNode().isNull())
            FollowCurrent();
        return;
    }
    const ScopedSet sync(life, syncing, true);
    QItemSelection all;
    QModelIndex current;
    if (!Read([&] {
            all = selection->selection();
            current = selection->currentIndex();
        }))
        return;
    NodeSelection ranges;
    if (!ToNodeSelection(all, true, ranges) ||
        !Call([&] { view->select(ranges, QItemSelectionModel::ClearAndSelect); }))
        return;
    Node node;
    if (!LoadNode(current, node))
        return;
    if (node != view->currentNode())
        static_cast<void>(Call([&] { view->setCurrentNode(node, QItemSelectionModel::NoUpdate); }));
}

void ModelAdapter::Private::SelectionReread() {
    // A layout change or reset the selection model has followed by now (it connected to the model
    // before this): the selected rows without nodes had nothing else to follow them. When the tree
    // reads its rows afresh instead, the selection is shown once they are read.
    if (!Single() && Steady() && !resyncDue)
        ShowSelection();
}

void ModelAdapter::Private::InsertedUnselected(const QModelIndex& parent, int first, int last) {
    // Rows inserted are not selected in the tree; a selection model holds its ranges by their ends,
    // so rows inserted inside a selected range would be selected there: they leave it.
    if (syncing || Single() || !selection || !selection->hasSelection())
        return;
    const ScopedSet sync(life, syncing, true);
    QItemSelection rows;
    if (!Read([&] { rows.select(model->index(first, 0, parent), model->index(last, 0, parent)); }) ||
        !selection)
        return;
    static_cast<void>(
        Call([&] { selection->select(rows, QItemSelectionModel::Deselect | QItemSelectionModel::Rows); }));
}

void ModelAdapter::Private::ConnectSelection() {
    for (const QMetaObject::Connection& c : selectionLinks)
        QObject::disconnect(c);
    selectionLinks.clear();
    if (selection) {
        selectionLinks.push_back(
            QObject::connect(selection, &QItemSelectionModel::currentChanged, &q,
                             [this](const QModelIndex& c) { Enter([&] { CurrentChanged(c); }); }));
        selectionLinks.push_back(
            QObject::connect(selection, &QItemSelectionModel::selectionChanged, &q,
                             [this](const QItemSelection& on, const QItemSelection& off) {
                                 Enter([&] { SelectionChanged(on, off); });
                             }));
    }
    // Connected after the model's other followers, the selection model among them (it connects to
    // the model as it is made), so that its selection is up to date when read.
    if (model) {
        selectionLinks.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, &q,
                                                  [this] { Enter([&] { SelectionReread(); }); }));
        selectionLinks.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, &q,
                                                  [this] { Enter([&] { SelectionReread(); }); }));
    }
}

void ModelAdapter::Private::FollowCurrent() {
    // A new model or root index shows the selection model's current index, where it is shown.
    if (selection)
        CurrentChanged(selection->currentIndex());
}

} // namespace OndoTreeView
