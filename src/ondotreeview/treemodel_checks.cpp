// Check states of the node store. Independent checks keep each node's state in its flags
// (kChecked, kPartial). Linked checks make a parent's state follow its children's, and setting a
// node sets its whole subtree, in O(depth) whatever the subtree's size:
// - A set stamps the node with the time (a clock of the store) and the state. A node's state, when
//   it has no children, is the latest stamp among itself and its ancestors (its cover), or its
//   flags when none covers it; so a subtree takes a state without its records being visited, and
//   virtual rows take it without records being made.
// - A parent's state follows counts of its checked and partly checked children, kept in a side
//   table for the parents whose children are not all unchecked. A count is valid while no cover
//   of the parent is later than it; otherwise the cover's state is every child's.
// - A barrier on a node hides its ancestors' stamps made before it from its subtree: a subtree
//   moved in keeps the states it had (its old cover is copied onto it), and a virtual branch whose
//   source answers anew shows the answers.

#include "ondotreeview/treemodel.h"

#include <QPointer>
#include <algorithm>

namespace OndoTreeView {

namespace {

Node ParentOf(NodeData* parent) {
    return parent->Has(kIsRoot) ? Node() : Node(parent);
}

std::int32_t ChildCountOf(const NodeData* node) {
    return node->children ? node->children->Count() : 0;
}

} // namespace

Qt::CheckState TreeModel::FlagState(const NodeData* node) {
    if (node->Has(kChecked))
        return Qt::Checked;
    return node->Has(kPartial) ? Qt::PartiallyChecked : Qt::Unchecked;
}

Qt::CheckState TreeModel::Derive(const CheckCounts& c, std::int32_t children) {
    if (c.checked == children)
        return Qt::Checked;
    return c.checked == 0 && c.partial == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

void TreeModel::CountState(CheckCounts& c, Qt::CheckState s, int sign) {
    if (s == Qt::Checked)
        c.checked += sign;
    else if (s == Qt::PartiallyChecked)
        c.partial += sign;
}

TreeModel::CheckCover TreeModel::CoverOf(const NodeData* node) const {
    CheckCover cover;
    std::uint64_t barrier = 0;
    for (const NodeData* p = node; p && !p->Has(kIsRoot); p = p->parent) {
        if (!p->Has(kCheckMark))
            continue;
        const CheckStamp& s = m_checkStamps.find(p)->second;
        if (s.hasState && s.time > barrier && (!cover.any || s.time > cover.time))
            cover = {s.time, s.state, true};
        barrier = std::max(barrier, s.barrier);
    }
    return cover;
}

TreeModel::CheckCounts TreeModel::CountsOf(const NodeData* parent, const CheckCover& cover) const {
    if (parent->Has(kCheckCounts)) {
        const CheckCounts& c = m_checkCounts.find(parent)->second;
        if (!cover.any || c.time > cover.time)
            return c;
    }
    CheckCounts implied;
    if (cover.any)
        CountState(implied, cover.state, ChildCountOf(parent));
    return implied;
}

Qt::CheckState TreeModel::LinkedStateOf(const NodeData* node, const CheckCover& cover) const {
    const std::int32_t n = ChildCountOf(node);
    if (n > 0)
        return Derive(CountsOf(node, cover), n);
    return cover.any ? cover.state : FlagState(node);
}

Qt::CheckState TreeModel::CheckStateOf(const NodeData* node) const {
    if (!m_checksLinked || node->Has(kIsRoot) || node->Has(kRemoved))
        return FlagState(node);
    return LinkedStateOf(node, CoverOf(node));
}

TreeModel::CheckStamp& TreeModel::StampOf(NodeData* node) {
    node->SetFlag(kCheckMark, true);
    return m_checkStamps[node];
}

void TreeModel::SetStampState(NodeData* node, Qt::CheckState state) {
    CheckStamp& s = StampOf(node);
    s.time = ++m_checkClock;
    s.state = state;
    s.hasState = true;
}

void TreeModel::StoreCounts(NodeData* parent, const CheckCounts& counts, bool covered) {
    if (counts.checked == 0 && counts.partial == 0 && !covered) {
        // No cover, no checked child: a missing entry says as much.
        if (parent->Has(kCheckCounts)) {
            m_checkCounts.erase(parent);
            parent->SetFlag(kCheckCounts, false);
        }
        return;
    }
    parent->SetFlag(kCheckCounts, true);
    CheckCounts& c = m_checkCounts[parent];
    c = counts;
    c.time = ++m_checkClock;
}

void TreeModel::CheckForget(NodeData* node) {
    if (node->Has(kCheckMark))
        m_checkStamps.erase(node);
    if (node->Has(kCheckCounts))
        m_checkCounts.erase(node);
    node->flags &= ~std::uint32_t{kCheckMark | kCheckCounts};
    if (node == m_loadingChildren)
        m_loadingChildren = nullptr;
}

Qt::CheckState TreeModel::AnsweredState(NodeData* parent, std::int32_t position) {
    RowSource* source = parent->children ? parent->children->Source() : nullptr;
    if (!source)
        return Qt::Unchecked;
    RowSource::Row row;
    {
        const AnswerScope answering(*this);
        source->row(ParentOf(parent), position, row);
    }
    return row.checkState;
}

// --- Changing modes -----------------------------------------------------------------------------

void TreeModel::SetChecksLinked(bool linked) {
    if (linked == m_checksLinked)
        return;
    // Every record, parents after their children.
    std::vector<NodeData*> order;
    std::vector<NodeData*> stack{&m_root};
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        if (n->children)
            n->children->ForEachRecord([&stack](NodeData* c) { stack.push_back(c); });
    }
    if (!linked) {
        // Each node keeps the state it shows; virtual rows without a record show their answers.
        for (NodeData* n : order) {
            if (n->Has(kIsRoot))
                continue;
            const Qt::CheckState s = LinkedStateOf(n, CoverOf(n));
            n->SetFlag(kChecked, s == Qt::Checked);
            n->SetFlag(kPartial, s == Qt::PartiallyChecked);
        }
        for (NodeData* n : order)
            n->flags &= ~std::uint32_t{kCheckMark | kCheckCounts};
        m_checkStamps.clear();
        m_checkCounts.clear();
        m_checksLinked = false;
        NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
        return;
    }
    m_checksLinked = true;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        NodeData* n = *it;
        if (n->Has(kIsRoot) || ChildCountOf(n) == 0)
            continue;
        CheckCounts c;
        const std::int32_t count = n->children->Count();
        for (std::int32_t i = 0; i < count; ++i) {
            const NodeData* r = n->children->At(i);
            CountState(c, r ? LinkedStateOf(r, {}) : AnsweredState(n, i), 1);
        }
        StoreCounts(n, c, false);
    }
    NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
}

// --- Setting a state ----------------------------------------------------------------------------

bool TreeModel::SetCheckState(NodeData* node, Qt::CheckState state, Alive* alive) {
    if (alive)
        *alive = Alive::Yes;
    if (!node || node->Has(kRemoved) || node->Has(kIsRoot) || m_answering ||
        (state != Qt::Unchecked && state != Qt::PartiallyChecked && state != Qt::Checked))
        return false;
    if (node->Has(kTransient))
        Materialize(node);
    std::vector<std::pair<Node, Qt::CheckState>> changes;
    if (!m_checksLinked) {
        const bool changed = FlagState(node) != state;
        node->SetFlag(kChecked, state == Qt::Checked);
        node->SetFlag(kPartial, state == Qt::PartiallyChecked);
        NoteNodeChanged(changed ? node : nullptr,
                        changed ? TreeListener::NodeChange::Checked : TreeListener::NodeChange::Looks);
        if (changed)
            changes.emplace_back(Node(node), state);
    } else if (!LinkedSet(node, state, changes)) {
        return false;
    }
    if (!m_checkReporter)
        return true;
    // A handler that removes nodes ends the reports: the states it would tell of may be gone; so
    // does one that changed a state still to be told (by adding children, say).
    const std::uint64_t removals = m_removals;
    for (const auto& [n, s] : changes) {
        if (n.isRemoved() || m_removals != removals || CheckStateOf(n.data_ptr()) != s)
            break;
        // A copy: the handler may replace the reporter.
        const std::function<Alive(NodeData*, Qt::CheckState)> report = m_checkReporter;
        if (!report(n.data_ptr(), s)) {
            if (alive)
                *alive = Alive::No;
            return true;
        }
    }
    return true;
}

bool TreeModel::LinkedSet(NodeData* node, Qt::CheckState state,
                          std::vector<std::pair<Node, Qt::CheckState>>& changes) {
    const bool parent = ChildCountOf(node) > 0;
    if (state == Qt::PartiallyChecked && parent)
        return false; // a parent's partial state follows from its children
    const Qt::CheckState was = LinkedStateOf(node, CoverOf(node));
    if (was == state) {
        // A parent in that state has its whole subtree in it already.
        NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
        return true;
    }
    if (parent && FilterStands())
        CheckSetShown(node, state);
    else
        SetStampState(node, state);
    const Qt::CheckState now = LinkedStateOf(node, CoverOf(node));
    if (now != was) {
        changes.emplace_back(Node(node), now);
        NoteNodeChanged(node, TreeListener::NodeChange::Checked);
    }
    if (parent)
        NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks); // the subtree's rows
    CheckPropagate(node, was, now, &changes);
    return true;
}

void TreeModel::CheckPropagate(NodeData* child, Qt::CheckState was, Qt::CheckState now,
                               std::vector<std::pair<Node, Qt::CheckState>>* changes) {
    if (was == now)
        return;
    std::vector<NodeData*> path;
    for (NodeData* p = child->parent; p && !p->Has(kIsRoot); p = p->parent)
        path.push_back(p);
    // The covers from the top down: one walk for the whole path.
    std::vector<CheckCover> covers(path.size());
    CheckCover above;
    for (std::size_t i = path.size(); i-- > 0;) {
        CheckCover c = above;
        if (path[i]->Has(kCheckMark)) {
            const CheckStamp& s = m_checkStamps.find(path[i])->second;
            if (c.any && c.time <= s.barrier)
                c = {};
            if (s.hasState && (!c.any || s.time > c.time))
                c = {s.time, s.state, true};
        }
        covers[i] = above = c;
    }
    for (std::size_t i = 0; i < path.size() && was != now; ++i) {
        NodeData* p = path[i];
        const std::int32_t n = ChildCountOf(p);
        CheckCounts c = CountsOf(p, covers[i]);
        const Qt::CheckState before = Derive(c, n);
        CountState(c, was, -1);
        CountState(c, now, 1);
        StoreCounts(p, c, covers[i].any);
        const Qt::CheckState after = Derive(c, n);
        if (after != before) {
            if (changes)
                changes->emplace_back(Node(p), after);
            NoteNodeChanged(p, TreeListener::NodeChange::Checked);
        }
        was = before;
        now = after;
    }
}

// Counts a parent's children by the states they show now, from scratch.
void TreeModel::RecountChildren(NodeData* n) {
    const std::int32_t count = ChildCountOf(n);
    const CheckCover cover = CoverOf(n);
    CheckCounts c;
    for (std::int32_t i = 0; i < count; ++i) {
        const NodeData* r = n->children->At(i);
        CountState(c, r ? LinkedStateOf(r, CoverOf(r)) : cover.any ? cover.state : AnsweredState(n, i), 1);
    }
    StoreCounts(n, c, cover.any);
}

void TreeModel::CheckSetShown(NodeData* node, Qt::CheckState state) {
    // Parents after their children; a node a filter hides keeps its subtree as it is. A shown node
    // none of whose children shows is a leaf to the user: it takes the state with its subtree, as a
    // toggle without a filter would give it.
    std::vector<NodeData*> order;
    std::vector<NodeData*> stack{node};
    std::vector<NodeData*> children;
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        if (n != node && IsFilteredOut(n))
            continue;
        children.clear();
        if (n->children)
            n->children->ForEachRecord([this, &children](NodeData* c) {
                if (!IsFilteredOut(c))
                    children.push_back(c);
            });
        // The rows of a virtual branch show unfiltered.
        const bool anyShown =
            !children.empty() ||
            (n->children && n->children->Records() < static_cast<std::size_t>(ChildCountOf(n)));
        if (!anyShown) {
            SetStampState(n, state);
            continue;
        }
        order.push_back(n);
        stack.insert(stack.end(), children.begin(), children.end());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        RecountChildren(*it);
    }
}

// --- Structural changes -------------------------------------------------------------------------

TreeModel::CheckBefore TreeModel::CheckBeforeChange(NodeData* parent) const {
    CheckBefore b;
    b.parent = parent;
    if (parent->Has(kIsRoot))
        return b;
    const CheckCover cover = CoverOf(parent);
    b.hadChildren = ChildCountOf(parent) > 0;
    if (b.hadChildren)
        b.counts = CountsOf(parent, cover);
    b.state = LinkedStateOf(parent, cover);
    return b;
}

void TreeModel::CheckAfterChange(const CheckBefore& before, Qt::CheckState gone, bool hasGone,
                                 Qt::CheckState came, bool hasCame,
                                 std::vector<std::pair<Node, Qt::CheckState>>* changes) {
    NodeData* p = before.parent;
    if (!p || p->Has(kIsRoot) || p->Has(kRemoved))
        return;
    const std::int32_t n = ChildCountOf(p);
    if (n == 0) {
        // A parent that lost its last child keeps the state it showed.
        if (before.hadChildren)
            SetStampState(p, before.state);
        return;
    }
    CheckCounts c = before.hadChildren ? before.counts : CheckCounts{};
    if (hasGone)
        CountState(c, gone, -1);
    if (hasCame)
        CountState(c, came, 1);
    StoreCounts(p, c, CoverOf(p).any);
    const Qt::CheckState now = Derive(c, n);
    if (now != before.state) {
        NoteNodeChanged(p, TreeListener::NodeChange::Checked);
        CheckPropagate(p, before.state, now, changes);
    }
}

void TreeModel::CheckInserted(const CheckBefore& before, NodeData* node) {
    // A child loading on demand takes its parent's state; any other new child keeps its own
    // (unchecked) state, whatever covers its parent.
    const bool loading = before.parent == m_loadingChildren && !before.parent->Has(kIsRoot);
    const Qt::CheckState want = loading ? before.state : FlagState(node);
    const CheckCover cover = CoverOf(node);
    const Qt::CheckState shows = cover.any ? cover.state : FlagState(node);
    if (shows != want) {
        if (cover.any) {
            SetStampState(node, want);
        } else {
            node->SetFlag(kChecked, want == Qt::Checked);
            node->SetFlag(kPartial, want == Qt::PartiallyChecked);
        }
    }
    CheckAfterChange(before, Qt::Unchecked, false, want, true, nullptr);
}

// The node keeps the state it shows under `cover`, and no stamp its ancestors had before reaches
// it or its subtree.
void TreeModel::PinCheckState(NodeData* node, const CheckCover& cover) {
    CheckStamp& s = StampOf(node);
    if (cover.any) {
        s.time = cover.time;
        s.state = cover.state;
        s.hasState = true;
    }
    s.barrier = ++m_checkClock;
}

void TreeModel::CheckRecountBranch(NodeData* parent, Qt::CheckState was, bool renew) {
    if (parent->Has(kIsRoot) || parent->Has(kRemoved) || !parent->children)
        return;
    ChildList& list = *parent->children;
    const std::int32_t count = list.Count();
    if (renew && count > 0) {
        // The records keep the states they show; the other rows show the source's answers.
        list.ForEachRecord([this](NodeData* r) { PinCheckState(r, CoverOf(r)); });
        CheckStamp& s = StampOf(parent);
        s.hasState = false;
        s.barrier = ++m_checkClock;
    }
    const CheckCover cover = CoverOf(parent);
    CheckCounts c;
    for (std::int32_t i = 0; i < count; ++i) {
        const NodeData* r = list.At(i);
        CountState(c,
                   r           ? LinkedStateOf(r, CoverOf(r))
                   : cover.any ? cover.state
                               : AnsweredState(parent, i),
                   1);
    }
    if (count > 0)
        StoreCounts(parent, c, cover.any);
    const Qt::CheckState now = LinkedStateOf(parent, cover);
    if (now != was) {
        NoteNodeChanged(parent, TreeListener::NodeChange::Checked);
        CheckPropagate(parent, was, now, nullptr);
    }
}

void TreeModel::CheckRecountPaths(std::initializer_list<NodeData*> from) {
    // Deepest first, so that each node counts children already recounted.
    std::vector<std::pair<int, NodeData*>> nodes;
    for (NodeData* start : from)
        for (NodeData* p = start; p && !p->Has(kIsRoot); p = p->parent)
            if (std::none_of(nodes.begin(), nodes.end(), [p](const auto& n) { return n.second == p; }))
                nodes.emplace_back(Depth(p), p);
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, n] : nodes) {
        if (ChildCountOf(n) != 0)
            RecountChildren(n);
    }
    NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
}

} // namespace OndoTreeView
