// Virtual branches: the calls that give a branch to a row source and tell of its changes, and the
// moves of nodes.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QTimer>
#include <algorithm>

namespace OndoTreeView {

// Resolves a branch for the row calls below. A null node stands for the root, and the result is
// null unless the branch has a row source right now, so callers may use children and Source()
// without checking them again.
NodeData* TreeViewPrivate::VirtualParent(const Node& parent) const {
    NodeData* owner = parent.isNull() ? model->Root() : Own(parent);
    return owner && owner->children && owner->children->Source() ? owner : nullptr;
}

// Drops each record whose branch is gone, has no source or has another source than the one
// recorded. The connection to the source's lifetime is cut along with the record, so it cannot
// fire for a branch the source no longer serves.
void TreeViewPrivate::PruneVirtualBranches() {
    std::erase_if(virtualBranches, [this](VirtualBranch& b) {
        NodeData* owner = b.parent.isNull() ? model->Root() : Own(b.parent);
        const bool kept = owner && owner->children && owner->children->Source() == b.source;
        if (!kept)
            QObject::disconnect(b.gone);
        return !kept;
    });
}

// A true result means the request was accepted, not that the rows are in place: it is also
// returned when the call is put off and when the model's call returns false.
bool TreeView::setVirtualChildren(const Node& parent, RowSource* source, int count) {
    NodeData* owner = parent.isNull() ? d->model->Root() : d->Own(parent);
    if (!owner || count < 0 || owner->Has(kTransient))
        return false;
    if (d->model->Answering()) {
        QTimer::singleShot(0, this,
                           [this, parent, source, count] { setVirtualChildren(parent, source, count); });
        return true;
    }
    // A source that filters answers a text filter that stands at once, and may destroy the tree.
    if (!d->model->SetVirtualChildren(owner, source, count))
        return true;
    // Runs before the new record is added, so the record of a different source that served this
    // branch goes first, with its connection. A null source ends here, with nothing to record.
    d->PruneVirtualBranches();
    if (!source)
        return true;
    TreeViewPrivate::VirtualBranch branch;
    branch.parent = parent;
    branch.source = source;
    // A source destroyed takes its rows with it; it is asked nothing more.
    branch.gone = connect(source->lifetime(), &QObject::destroyed, this, [this, source] {
        // The parents are copied out first, so no removal runs while virtualBranches is being
        // walked. One source may serve several branches.
        std::vector<Node> parents;
        for (const TreeViewPrivate::VirtualBranch& b : d->virtualBranches)
            if (b.source == source)
                parents.push_back(b.parent);
        // Each parent is resolved again at its turn, as removing one branch can take another with
        // it. The source is only compared by address here, never called.
        for (const Node& p : parents)
            if (NodeData* owner = d->VirtualParent(p); owner && owner->children->Source() == source)
                d->model->RemoveChildren(owner);
        d->PruneVirtualBranches();
    });
    d->virtualBranches.push_back(std::move(branch));
    return true;
}

RowSource* TreeView::virtualSource(const Node& parent) const {
    NodeData* owner = d->VirtualParent(parent);
    return owner ? owner->children->Source() : nullptr;
}

namespace {

// Inside a source's answer the rows must stand still: the call runs again from the event loop.
template <class Call> bool Deferred(TreeView* tree, TreeModel& model, Call&& call) {
    // False tells the caller to go on at once, true that the call is queued and the caller must
    // stop.
    if (!model.Answering())
        return false;
    // The tree is the timer's context object, so a queued call is dropped if the tree is destroyed
    // first. The repeated call makes all its checks again, against the rows as they are by then.
    QTimer::singleShot(0, tree, std::forward<Call>(call));
    return true;
}

} // namespace

bool TreeView::insertVirtualRows(const Node& parent, int position, int count) {
    NodeData* owner = d->VirtualParent(parent);
    // A position equal to the count is allowed and appends.
    if (!owner || count < 0 || position < 0 || position > owner->children->Count())
        return false;
    if (Deferred(this, *d->model,
                 [this, parent, position, count] { insertVirtualRows(parent, position, count); }))
        return true;
    static_cast<void>(d->model->InsertVirtual(owner, position, count));
    return true;
}

bool TreeView::removeVirtualRows(const Node& parent, int position, int count) {
    NodeData* owner = d->VirtualParent(parent);
    // The sum is taken in 64 bits: position 10 with count 2147483647 gives 2147483657, which is
    // refused, where an int would overflow.
    if (!owner || count < 0 || position < 0 || position + std::int64_t{count} > owner->children->Count())
        return false;
    if (Deferred(this, *d->model,
                 [this, parent, position, count] { removeVirtualRows(parent, position, count); }))
        return true;
    if (!d->model->RemoveVirtual(owner, position, count))
        return true;
    // Nodes among the removed rows may have had virtual branches of their own, whose records go
    // here.
    d->PruneVirtualBranches();
    return true;
}

bool TreeView::moveVirtualRows(const Node& parent, int position, int count, const Node& destinationParent,
                               int destination) {
    NodeData* from = d->VirtualParent(parent);
    NodeData* to = d->VirtualParent(destinationParent);
    if (!from || !to || count < 0 || position < 0 ||
        position + std::int64_t{count} > from->children->Count() || destination < 0 ||
        destination > to->children->Count())
        return false;
    if (Deferred(this, *d->model,
                 [=, this] { moveVirtualRows(parent, position, count, destinationParent, destination); }))
        return true;
    // Moving no rows succeeds without asking the model; otherwise its answer is the result.
    return count == 0 || d->model->MoveVirtual(from, position, count, to, destination);
}

bool TreeView::changeVirtualRows(const Node& parent, int position, int count) {
    NodeData* owner = d->VirtualParent(parent);
    if (!owner || count < 0 || position < 0 || position + std::int64_t{count} > owner->children->Count())
        return false;
    if (Deferred(this, *d->model,
                 [this, parent, position, count] { changeVirtualRows(parent, position, count); }))
        return true;
    // A source's answer may destroy the tree: then nothing more is done here.
    static_cast<void>(d->model->ChangeVirtual(owner, position, count));
    return true;
}

bool TreeView::resetVirtualRows(const Node& parent, int count) {
    NodeData* owner = d->VirtualParent(parent);
    // The new count replaces the old one, so it is not held against the present rows.
    if (!owner || count < 0)
        return false;
    if (Deferred(this, *d->model, [this, parent, count] { resetVirtualRows(parent, count); }))
        return true;
    if (!d->model->ResetVirtual(owner, count, {}))
        return true;
    d->PruneVirtualBranches();
    return true;
}

// All nodes are checked before the first one moves, so a refused node or target leaves the tree as
// it was. Position -1 means the end. Unlike the row calls, a move during a source's answer is
// refused, not put off.
bool TreeView::moveNodes(const QList<Node>& nodes, const Node& parent, int position) {
    TreeModel& m = *d->model;
    NodeData* to = parent.isNull() ? m.Root() : d->Own(parent);
    if (!to || to->Has(kTransient) || m.Answering() || (to->children && to->children->Source()) ||
        position < -1 || (position >= 0 && static_cast<std::size_t>(position) > to->ChildCount()))
        return false;
    // The nodes that move by themselves: one whose ancestor moves goes with it.
    std::vector<NodeData*> moving;
    for (const Node& n : nodes) {
        NodeData* r = d->Own(n);
        if (!r || r->Has(kTransient) || r->parent->children->Source())
            return false;
        // The walk starts at the target itself, so moving a node into itself is refused too.
        for (const NodeData* a = to; a && !a->Has(kIsRoot); a = a->parent)
            if (a == r)
                return false; // into its own subtree
        moving.push_back(r);
    }
    // Given A, its child A1 and B, only A and B are kept, and A1 stays under A.
    std::erase_if(moving, [&moving](NodeData* r) {
        for (const NodeData* a = r->parent; a && !a->Has(kIsRoot); a = a->parent)
            if (std::find(moving.begin(), moving.end(), a) != moving.end())
                return true;
        return false;
    });
    // Sorted by address only to drop repeats and allow the binary search below; this order means
    // nothing to the tree.
    std::sort(moving.begin(), moving.end());
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    // Back in the order given.
    std::vector<NodeData*> ordered;
    for (const Node& n : nodes)
        if (std::binary_search(moving.begin(), moving.end(), n.data_ptr()) &&
            std::find(ordered.begin(), ordered.end(), n.data_ptr()) == ordered.end())
            ordered.push_back(n.data_ptr());
    // Each goes before the first child from `position` on that does not move, in turn.
    Node anchor;
    // With children a, b, c, d, position 1 and b and d moving, b is passed over and c becomes the
    // anchor, giving a, b, d, c. Position -1 or the child count skips the loop and leaves no
    // anchor.
    for (std::size_t p = position < 0 ? to->ChildCount() : static_cast<std::size_t>(position);
         p < to->ChildCount(); ++p) {
        NodeData* c = m.ChildAt(to, p);
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) {
            anchor = Node(c);
            break;
        }
    }
    for (NodeData* r : ordered) {
        // The anchor's position is looked up for each move, since the move before may have shifted
        // it. Without an anchor, SIZE_MAX stands for the end.
        const std::size_t at = anchor.isNull() ? SIZE_MAX : m.PositionOf(anchor.data_ptr());
        // A failed move ends the call, and the moves made before it are not taken back.
        if (!m.Move(r, to, at))
            return false;
    }
    // While a filter stands, the nodes the moves hide leave the selection, as told.
    if (m.FilterStands())
        static_cast<void>(m.Report());
    return true;
}

} // namespace OndoTreeView
