// The node store's filters (treemodel.h, "Filters"): a pass that tests every node and flags the
// ones it hides, the incremental updates of insertions, removals, moves and caption changes, and
// the expansion saved while a filter stands.
//
// A pass walks the records breadth-first, so that every parent comes before its descendants:
// tests them (the only calls out), then, from the last record back to the first, counts each
// node's matches below, sets its flags and counts its children's rows again, so that a parent's
// list is recounted after every child's rows are final. The index is consistent again when the
// pass ends, and a call out of a test sees it as before the pass. A text filter asks the source
// of each virtual branch in the same first step, and shows the branch's answer in the second.

#include "ondotreeview/filterstate.h"

#include <algorithm>

namespace OndoTreeView {

namespace {

// The records of every list that is not a virtual branch, parents before their descendants, with
// the index of each one's parent in the order (-1 for root nodes).
void RecordsDown(NodeData* root, std::vector<NodeData*>& order, std::vector<std::int32_t>& parents) {
    // Appends the records of one list. The root is only ever the parent here, so it never gets a
    // place in the order itself; callers handle its list separately.
    const auto add = [&](NodeData* parent, std::int32_t at) {
        if (parent->children && !parent->children->Source())
            parent->children->ForEachRecord([&](NodeData* c) {
                order.push_back(c);
                parents.push_back(at);
            });
    };
    add(root, -1);
    // The order is its own queue: it grows while it is walked, so the size is read again at each
    // step and records are reached by index, since a push may reallocate. Root nodes A and B with
    // A1 below A give the order A, B, A1 and the parents -1, -1, 0.
    for (std::size_t i = 0; i < order.size(); ++i)
        add(order[i], static_cast<std::int32_t>(i));
}

// Whether the node lies in a virtual branch: its rows show unfiltered.
bool InVirtualBranch(const NodeData* node) {
    // The walk starts at the node itself, so a row of a virtual branch counts as well as anything
    // below one.
    for (const NodeData* a = node; a && !a->Has(kIsRoot); a = a->parent)
        if (a->Has(kVirtual))
            return true;
    return false;
}

// The handle that stands for a branch in calls to its source and in the saved answers: a null
// handle means the root's list.
Node BranchHandle(NodeData* parent) {
    return parent->Has(kIsRoot) ? Node() : Node(parent);
}

bool HasVirtualRows(const NodeData* node) {
    return node->children && node->children->Source();
}

} // namespace

// Without a filter the answer is KeepAncestors, so a caller can't tell from the mode alone whether
// a filter stands.
TreeModel::FilterMode TreeModel::CurrentFilterMode() const {
    return m_filter ? m_filter->mode : FilterMode::KeepAncestors;
}

Alive TreeModel::SetFilter(FilterTest test, FilterMode mode) {
    // While a test or a source is being asked, the call changes nothing. The result only tells
    // that the store still lives, not that the filter was taken.
    if (m_answering)
        return Alive::Yes;
    // Read before the state is made, because only the first pass may save the expansion: by a
    // later one, the filter itself has opened ancestors of matches.
    const bool starting = !m_filter;
    if (starting)
        m_filter = std::make_unique<FilterState>();
    m_filter->test = std::make_shared<const FilterTest>(std::move(test));
    m_filter->mode = mode;
    return FilterPass(starting);
}

Alive TreeModel::SetFilterMode(FilterMode mode) {
    // The same mode again costs no pass; a new one runs the whole pass, tests included, since the
    // results of the tests are not kept apart from the flags.
    if (!m_filter || m_answering || m_filter->mode == mode)
        return Alive::Yes;
    m_filter->mode = mode;
    return FilterPass(false);
}

// Runs the standing test over every node again, for when its outcome may have changed though the
// test did not. The saved expansion is left as it is.
Alive TreeModel::Refilter() {
    if (!m_filter || m_answering)
        return Alive::Yes;
    return FilterPass(false);
}

Alive TreeModel::FilterPass(bool saving) {
    // A share of its own keeps the test alive to the end of the pass, even if the test destroys
    // the store and the filter state with it.
    const std::shared_ptr<const FilterTest> test = m_filter->test;
    std::vector<NodeData*> order;
    std::vector<std::int32_t> parents;
    order.reserve(m_nodeCount);
    parents.reserve(m_nodeCount);
    RecordsDown(&m_root, order, parents);
    // Must come before the flags are set below, which overwrite kExpanded on every record in the
    // order.
    if (saving)
        for (NodeData* n : order)
            if (n->Has(kExpanded))
                m_filter->expanded.emplace(n, Node(n));
    // The tests: a test that calls out runs as a source's answer does, the tree unchanged.
    std::vector<std::uint8_t> state(order.size(), 0); // bit 0: matches; bit 1: an ancestor matches
    // Results go into `state` first and reach the nodes only in the second step, so giving up
    // halfway leaves the tree untouched.
    if (test->callsOut) {
        const AnswerScope answering(*this);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const bool matches = test->matches(order[i]);
            // Once the store is gone, the members and the pointers in `order` are dead; nothing
            // but locals may be touched on the way out.
            if (!answering.Lived())
                return Alive::No;
            state[i] = matches ? 1 : 0;
        }
    } else {
        for (std::size_t i = 0; i < order.size(); ++i)
            state[i] = test->matches(order[i]) ? 1 : 0;
    }
    // The sources' answers, asked before anything changes, as the tests are.
    std::unordered_map<const NodeData*, FilterState::Branch> branches;
    if (test->asksSources) {
        const auto ask = [&](NodeData* parent) {
            bool answered = false;
            std::vector<std::int32_t> matches;
            if (!AskFilterSource(parent, answered, matches))
                return false;
            // A source that gave no answer gets no entry, which is later read as "show all rows,
            // count no matches". An empty answer does get one, and can hide the whole branch.
            if (answered)
                branches.emplace(parent, FilterState::Branch{BranchHandle(parent), std::move(matches)});
            return true;
        };
        // The root is not in the order, so its own virtual list has to be asked apart.
        if (HasVirtualRows(&m_root) && !ask(&m_root))
            return Alive::No;
        for (NodeData* n : order)
            if (HasVirtualRows(n) && !ask(n))
                return Alive::No;
    }
    // Taken only after the last call out; from here on the pass runs to its end without asking
    // anyone.
    FilterState& f = *m_filter;
    f.branches = std::move(branches);
    const FilterMode mode = f.mode;
    // One forward sweep is enough, as a parent's bits are final before its children are reached.
    // If A matches, A1 below it gets bit 1, and A1's child gets it from A1 in turn.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (parents[i] >= 0 && (state[static_cast<std::size_t>(parents[i])] & 3u))
            state[i] |= 2u;
    f.below.clear();
    f.hidden.clear();
    std::vector<std::int32_t> below(order.size(), 0);
    // Shows one virtual branch by its saved answer and returns its number of matches. The change
    // in rows is dropped, because the lists above are recounted later in the same pass.
    const auto showBranch = [&](NodeData* n, bool ancestorMatches) {
        const auto it = f.branches.find(n);
        const std::vector<std::int32_t>* matches = it == f.branches.end() ? nullptr : &it->second.matches;
        // Under KeepSubtrees a branch shows whole when its parent or a node above matches: the
        // caller passes both bits of the parent's state as `ancestorMatches`.
        const bool hide =
            mode == FilterMode::KeepAncestors || (mode == FilterMode::KeepSubtrees && !ancestorMatches);
        static_cast<void>(ShowFilteredBranch(n, matches, hide));
        return matches ? static_cast<std::int32_t>(matches->size()) : 0;
    };
    // Backwards, each node comes after all its descendants, so `below[i]` is complete and the
    // flags of its children are set when its list is recounted.
    for (std::size_t i = order.size(); i-- > 0;) {
        NodeData* n = order[i];
        if (HasVirtualRows(n))
            below[i] += showBranch(n, state[i] & 3u);
        else if (n->children)
            n->children->Recount();
        const bool matches = state[i] & 1u;
        const std::int32_t b = below[i];
        const bool shown = mode == FilterMode::MarkMatches || matches || b > 0 ||
                           (mode == FilterMode::KeepSubtrees && (state[i] & 2u));
        // Only nodes that showed until now are noted; one already hidden has nothing new to take
        // away from the selection.
        if (!shown && !n->Has(kFilteredOut))
            f.hidden.push_back(n);
        n->SetFlag(kFilterMatch, matches);
        n->SetFlag(kFilteredOut, !shown);
        if (b > 0) {
            f.below.emplace(n, b);
            n->SetFlag(kExpanded, true); // the ancestors of matches show open
        } else {
            // Back to the saved expansion, so a node opened by an earlier pass closes again once
            // it has no matches below.
            n->SetFlag(kExpanded, f.expanded.count(n) != 0);
        }
        // A parent counts the matches below the child and the child's own. In A > A1 > A1a with A1
        // and A1a matching, A1 gets 1 and A gets 2.
        if (parents[i] >= 0)
            below[static_cast<std::size_t>(parents[i])] += b + (matches ? 1 : 0);
    }
    // The root's list comes last, when the rows of all its children are final. The root has no
    // flags to set, and no matches are counted for it.
    if (HasVirtualRows(&m_root))
        static_cast<void>(showBranch(&m_root, false));
    else if (m_root.children)
        m_root.children->Recount();
    // Everything is searched, because hidden rows of virtual branches without a record never enter
    // `hidden`.
    LeaveHiddenRows(true);
    Tell([](TreeListener& l) { l.RowsReset(); });
    return Alive::Yes;
}

void TreeModel::ClearFilter() {
    if (!m_filter || m_answering)
        return;
    // Moved out at once, so that m_filter is null for all that runs from here, the listeners
    // included, while the saved expansion stays at hand for the loop.
    const std::unique_ptr<FilterState> f = std::move(m_filter);
    std::vector<NodeData*> order;
    std::vector<std::int32_t> parents;
    RecordsDown(&m_root, order, parents);
    // Children before parents again, as in the pass: a list is recounted after the flags and
    // expansion of its nodes are restored.
    for (std::size_t i = order.size(); i-- > 0;) {
        NodeData* n = order[i];
        if (HasVirtualRows(n))
            static_cast<void>(ShowFilteredBranch(n, nullptr, false));
        else if (n->children)
            n->children->Recount();
        n->SetFlag(kFilteredOut, false);
        n->SetFlag(kFilterMatch, false);
        // Nodes opened only to show matches close; those expanded by hand while the filter stood
        // are in the saved set and stay open.
        n->SetFlag(kExpanded, f->expanded.count(n) != 0);
    }
    if (HasVirtualRows(&m_root))
        static_cast<void>(ShowFilteredBranch(&m_root, nullptr, false));
    else if (m_root.children)
        m_root.children->Recount();
    Tell([](TreeListener& l) { l.RowsReset(); });
    // The restored expansion may have closed a branch above the current node, so this waits until
    // flags and counts are settled.
    if (m_current)
        ShowNode(m_current);
}

// --- Incremental updates --------------------------------------------------------------------

bool TreeModel::AncestorMatches(const NodeData* node) const {
    // Starts above the node: its own match does not count. It reads the live flags, so they must
    // be up to date for all ancestors before the call.
    for (const NodeData* a = node->parent; a && !a->Has(kIsRoot); a = a->parent)
        if (a->Has(kFilterMatch))
            return true;
    return false;
}

// Decides anew whether one node shows, from its match flag, its count below and, under
// KeepSubtrees, its ancestors. All of these must be updated first. Returns whether its flags
// changed.
bool TreeModel::UpdateFilterShown(NodeData* node) {
    FilterState& f = *m_filter;
    const auto it = f.below.find(node);
    const std::int32_t b = it == f.below.end() ? 0 : it->second;
    const bool shown = f.mode == FilterMode::MarkMatches || node->Has(kFilterMatch) || b > 0 ||
                       (f.mode == FilterMode::KeepSubtrees && AncestorMatches(node));
    // This only opens. A node that loses its last match below stays open until the next pass
    // restores its saved expansion.
    const bool expand = b > 0 && !node->Has(kExpanded);
    if (shown == !node->Has(kFilteredOut) && !expand)
        return false;
    // Rows are measured before and after the flags change, and the difference is passed up so that
    // the sums above stay right without a recount.
    const std::int32_t before = node->Rows();
    if (!shown && !node->Has(kFilteredOut))
        f.hidden.push_back(node);
    node->SetFlag(kFilteredOut, !shown);
    if (expand)
        node->SetFlag(kExpanded, true);
    Propagate(node, node->Rows() - before);
    return true;
}

// Adds `delta` to the count of `from` and of each node above it, short of the root. Returns
// whether any of them changed how it shows.
bool TreeModel::AddMatchesBelow(NodeData* from, std::int32_t delta) {
    bool changed = false;
    if (delta == 0)
        return false;
    for (NodeData* a = from; a && !a->Has(kIsRoot); a = a->parent) {
        const auto it = m_filter->below.try_emplace(a, 0).first;
        const std::int32_t before = it->second;
        it->second += delta;
        // Copied out because the entry may be erased next. An absent entry means zero to the
        // readers of `below`, and the map has to be right before UpdateFilterShown looks the node
        // up.
        const std::int32_t now = it->second;
        if (now <= 0)
            m_filter->below.erase(it);
        // Only a node whose count leaves or reaches zero changes how it shows.
        if ((before > 0) != (now > 0))
            changed = UpdateFilterShown(a) || changed;
    }
    return changed;
}

// Decides again how a whole subtree shows after the matches above it changed; the match flags
// themselves stay. Lists with a source are not walked but shown again from their saved answer.
bool TreeModel::ReflagSubtree(NodeData* top) {
    bool changed = false;
    std::vector<NodeData*> stack{top};
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        // The call stands left of the `||`, so that it runs even when something has changed
        // already.
        changed = UpdateFilterShown(n) || changed;
        changed = ReshowBranch(n) || changed;
        if (n->children && !n->children->Source())
            n->children->ForEachRecord([&stack](NodeData* c) { stack.push_back(c); });
    }
    return changed;
}

// What the node adds to the count of each of its ancestors: its own match and those below it, the
// same sum the pass carries up.
std::int32_t TreeModel::FilterMatchesIn(const NodeData* node) const {
    const auto it = m_filter->below.find(node);
    return (node->Has(kFilterMatch) ? 1 : 0) + (it == m_filter->below.end() ? 0 : it->second);
}

// Tests one node; a predicate is called as a row source's answer is, and may destroy the store.
Alive TreeModel::FilterTests(NodeData* node, bool& matches) {
    const std::shared_ptr<const FilterTest> test = m_filter->test;
    if (!test->callsOut) {
        matches = test->matches(node);
        return Alive::Yes;
    }
    const AnswerScope answering(*this);
    matches = test->matches(node);
    return answering.Lived() ? Alive::Yes : Alive::No;
}

// `rowsChanged` speaks of the ancestors only: it is set when the new match made one of them appear
// or open. Whether the node itself shows is left in its flags.
Alive TreeModel::FilterInserted(NodeData* node, bool& rowsChanged) {
    rowsChanged = false;
    if (InVirtualBranch(node))
        return Alive::Yes;
    bool matches = false;
    if (!FilterTests(node, matches))
        return Alive::No;
    // The match flag goes first, since UpdateFilterShown reads it.
    node->SetFlag(kFilterMatch, matches);
    static_cast<void>(UpdateFilterShown(node));
    if (matches)
        rowsChanged = AddMatchesBelow(node->parent, 1);
    m_filter->hidden.clear(); // a node added hides none that showed
    return Alive::Yes;
}

// Runs when the node already hangs under its new parent. The matches leave the old ancestors and
// then join the new ones, so an ancestor common to both may go from 1 to 0 and back to 1: it is
// hidden and shown again, and stays listed in `hidden` although it shows.
void TreeModel::FilterMoved(NodeData* node, NodeData* oldParent, std::int32_t matches) {
    bool changed = AddMatchesBelow(oldParent, -matches);
    if (m_filter->mode == FilterMode::KeepSubtrees)
        changed = ReflagSubtree(node) || changed;
    changed = AddMatchesBelow(node->parent, matches) || changed;
    if (changed || !m_filter->hidden.empty()) {
        Tell([](TreeListener& l) { l.RowsReset(); });
        LeaveHiddenRows();
    }
}

// Called with the former parent, as the node no longer counts there. Losing the last match can
// hide ancestors, and the selection and current node then have to leave them.
void TreeModel::FilterRemoved(NodeData* parent, std::int32_t matches) {
    if (AddMatchesBelow(parent, -matches))
        Tell([](TreeListener& l) { l.RowsReset(); });
    LeaveHiddenRows();
}

Alive TreeModel::FilterCaptionChanged(NodeData* node) {
    if (InVirtualBranch(node))
        return Alive::Yes;
    bool matches = false;
    if (!FilterTests(node, matches))
        return Alive::No;
    // The same outcome as before changes no count and no flag, so most of the work is skipped.
    if (matches == node->Has(kFilterMatch))
        return Alive::Yes;
    node->SetFlag(kFilterMatch, matches);
    bool changed = UpdateFilterShown(node);
    changed = AddMatchesBelow(node->parent, matches ? 1 : -1) || changed;
    if (m_filter->mode == FilterMode::KeepSubtrees) {
        // Below a match now, or no more, the branch shows whole or filtered.
        changed = ReshowBranch(node) || changed;
        // The node was updated above; the nodes below it need it as well, since their ancestors'
        // matches decide whether they show.
        if (node->children && !node->children->Source())
            node->children->ForEachRecord([&](NodeData* c) { changed = ReflagSubtree(c) || changed; });
    }
    if (changed || !m_filter->hidden.empty())
        Tell([](TreeListener& l) { l.RowsReset(); });
    LeaveHiddenRows();
    return Alive::Yes;
}

void TreeModel::FilterExpansionChanged(NodeData* node) {
    // The user's (or code's) expansion while the filter stands is kept for after it.
    if (node->Has(kExpanded))
        m_filter->expanded.emplace(node, Node(node));
    else
        m_filter->expanded.erase(node);
}

// --- Virtual branches ------------------------------------------------------------------------

Alive TreeModel::AskFilterSource(NodeData* parent, bool& answered, std::vector<std::int32_t>& positions) {
    // Both results are cleared first, so every early return reads as "no answer".
    answered = false;
    positions.clear();
    const FilterTest& test = *m_filter->test;
    RowSource* source = parent->children ? parent->children->Source() : nullptr;
    if (!test.asksSources || !source)
        return Alive::Yes;
    const std::int32_t count = parent->children->Count();
    QList<int> found;
    int answer = -2;
    {
        const AnswerScope answering(*this);
        answer = source->filterRows(BranchHandle(parent), test.text, test.flags, found);
        // The positions are checked only after the source returns; if the store died in the call,
        // `parent` may not be touched any more.
        if (!answering.Lived())
            return Alive::No;
    }
    if (answer < 0)
        return Alive::Yes; // the source cannot filter: its rows show unfiltered
    // The answer is taken as the positions it names that are rows of the branch, in order, once.
    positions.reserve(static_cast<std::size_t>(found.size()));
    // With 5 rows, an answer of 7, 3, -1, 3, 1 keeps 3, 3, 1 and ends as 1, 3. Later steps rely on
    // this order: the binary searches and the walk over the gaps.
    for (const int p : found)
        if (p >= 0 && p < count)
            positions.push_back(p);
    if (!std::is_sorted(positions.begin(), positions.end()))
        std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    answered = true;
    return Alive::Yes;
}

std::int32_t TreeModel::ShowFilteredBranch(NodeData* parent, const std::vector<std::int32_t>* matches,
                                           bool hide) {
    ChildList& list = *parent->children;
    // Dropped before the rows are measured, so the returned difference covers just what the filter
    // changes.
    DropTransients(parent);
    const std::int32_t before = list.Rows();
    // Without an answer nothing is hidden, whatever the mode asks.
    hide = hide && matches;
    // The records first: the list counts their rows again.
    list.ForEachRecord([&](NodeData* r) {
        const bool match =
            matches && std::binary_search(matches->begin(), matches->end(), list.PositionOf(r));
        r->SetFlag(kFilterMatch, match);
        r->SetFlag(kFilteredOut, hide && !match);
    });
    static_cast<void>(list.ShowAllVirtual());
    if (hide) {
        // The gaps between the matches are hidden.
        std::int32_t from = 0;
        // With 6 rows and matches at 1 and 4, this hides 1 row from 0 and 2 rows from 2, and the
        // call after the loop hides 1 row from 5. Neighbouring matches give a gap of length 0.
        for (const std::int32_t p : *matches) {
            list.HideVirtual(from, p - from);
            from = p + 1;
        }
        list.HideVirtual(from, list.Count() - from);
    }
    return list.Rows() - before;
}

// The same choice the pass makes for a branch, but from the live flags, for updates outside a
// pass.
bool TreeModel::HidesUnmatched(const NodeData* parent) const {
    switch (m_filter->mode) {
    case FilterMode::KeepAncestors:
        return true;
    case FilterMode::KeepSubtrees:
        return parent->Has(kIsRoot) || !(parent->Has(kFilterMatch) || AncestorMatches(parent));
    case FilterMode::MarkMatches:
        break;
    }
    return false;
}

Alive TreeModel::FilterBranchChanged(NodeData* parent) {
    // Only a branch directly in the filtered tree is asked; one nested in another virtual branch
    // shows unfiltered.
    if (!m_filter || !m_filter->test->asksSources || parent->Has(kRemoved) || !HasVirtualRows(parent) ||
        (!parent->Has(kIsRoot) && InVirtualBranch(parent)))
        return Alive::Yes;
    bool answered = false;
    std::vector<std::int32_t> matches;
    if (!AskFilterSource(parent, answered, matches))
        return Alive::No;
    FilterState& f = *m_filter;
    const auto it = f.branches.find(parent);
    // The old count is taken before the entry is overwritten or erased; the ancestors get only the
    // difference.
    const auto before = static_cast<std::int32_t>(it == f.branches.end() ? 0 : it->second.matches.size());
    const auto now = static_cast<std::int32_t>(matches.size());
    const std::vector<std::int32_t>* shown = nullptr;
    if (answered) {
        // This may insert and so invalidate `it`, which is not used again on this path.
        FilterState::Branch& b = f.branches[parent];
        b.parent = BranchHandle(parent);
        b.matches = std::move(matches);
        shown = &b.matches;
    } else if (it != f.branches.end()) {
        f.branches.erase(it);
    }
    PropagateInner(parent, ShowFilteredBranch(parent, shown, HidesUnmatched(parent)));
    // The count starts at the parent itself, because the branch's matches lie below it. The root
    // keeps no count.
    if (!parent->Has(kIsRoot))
        static_cast<void>(AddMatchesBelow(parent, now - before));
    Tell([](TreeListener& l) { l.RowsReset(); });
    LeaveHiddenRows(true);
    return Alive::Yes;
}

// Uses the saved answer, so the source is not asked again. True means the branch was shown anew,
// even if the number of its rows came out the same.
bool TreeModel::ReshowBranch(NodeData* parent) {
    const auto it = m_filter->branches.find(parent);
    if (it == m_filter->branches.end() || !HasVirtualRows(parent))
        return false;
    PropagateInner(parent, ShowFilteredBranch(parent, &it->second.matches, HidesUnmatched(parent)));
    return true;
}

// Gives a transient node the flags its row already has in the branch's saved answer, since such a
// node takes no part in the pass.
void TreeModel::FilterTransient(NodeData* transient) const {
    const NodeData* parent = transient->parent;
    const auto it = m_filter->branches.find(parent);
    if (it == m_filter->branches.end())
        return;
    const std::vector<std::int32_t>& matches = it->second.matches;
    transient->SetFlag(kFilterMatch, std::binary_search(matches.begin(), matches.end(), transient->position));
    // Taken from the list and not from the match, as an unmatched row still shows when the mode
    // marks only or the branch shows whole.
    transient->SetFlag(kFilteredOut, parent->children->VirtualHidden(transient->position));
}

// --- Selection and current node ---------------------------------------------------------------

void TreeModel::LeaveHiddenRows(bool everything) {
    // `hidden` serves only as a sign that something was hidden; what leaves the selection is
    // decided from the flags as they are now.
    FilterState& f = *m_filter;
    const auto hiddenNow = [](const NodeData* n) {
        for (const NodeData* a = n; a && !a->Has(kIsRoot); a = a->parent)
            if (a->Has(kFilteredOut))
                return true;
        return false;
    };
    if (!m_selection.Empty() && (everything || !f.hidden.empty())) {
        SelectionSet::Spans off;
        m_selection.ForEachParent([&](NodeData* parent, const SelectionSet::Runs& runs) {
            const ChildList* list = parent->children.get();
            if (!list)
                return;
            // Below a hidden parent every row is out of sight, so its runs go whole, without a
            // look at each child.
            const bool all = hiddenNow(parent);
            for (const auto& [first, last] : runs) {
                if (all) {
                    off.push_back({parent, first, last});
                    continue;
                }
                for (std::int32_t p = first; p <= last && p < list->Count(); ++p) {
                    const NodeData* r = list->At(p);
                    // A row with a record answers by its flag, one without by the list.
                    if (r ? !r->Has(kFilteredOut) : !list->VirtualHidden(p))
                        continue;
                    // Neighbours are joined: a run 2 to 6 with 3, 4 and 6 hidden gives the spans 3
                    // to 4 and 6 to 6.
                    if (!off.empty() && off.back().parent == parent && off.back().last + 1 == p)
                        off.back().last = p;
                    else
                        off.push_back({parent, p, p});
                }
            }
        });
        // Deselected after the walk, so the selection does not change while its runs are being
        // visited.
        if (!off.empty())
            SelectSpans(off, SelectOp::Deselect);
    }
    f.hidden.clear();
    NodeData* c = m_current;
    if (!c || !hiddenNow(c))
        return;
    // The nearest shown ancestor, else the next shown row, else the previous one.
    NodeData* to = nullptr;
    for (NodeData* a = c->parent; a && !a->Has(kIsRoot); a = a->parent)
        if (IsShown(a)) {
            to = a;
            break;
        }
    if (!to) {
        NodeData* top = c;
        while (top->parent && !top->parent->Has(kIsRoot))
            top = top->parent;
        // With no shown ancestor, `top` has no row of its own, so the number of rows before it is
        // also the index of the next shown row. With 3 rows before it, row 3 is taken if there is
        // one, else row 2.
        const std::int32_t row = m_root.children->RowsBefore(m_root.children->PositionOf(top));
        if (row < RowCount())
            to = NodeAtRow(row);
        else if (RowCount() > 0)
            to = NodeAtRow(RowCount() - 1);
    }
    // Null when the filter leaves no rows at all. If the selection follows the current node, this
    // also selects the new one.
    SetCurrent(to);
}

} // namespace OndoTreeView
