// The tree view's selection calls and signals (treeview.h, "Selection"). The node store keeps the
// runs, the current node and the anchor, and records every change; the calls here apply what Qt's
// selection commands mean and raise the recorded changes as signals.

#include "ondotreeview/treeview_p.h"

#include <QMetaMethod>
#include <algorithm>
#include <unordered_map>

namespace OndoTreeView {

namespace {

bool SelectsMany(TreeView::SelectionMode mode) {
    return mode == TreeView::MultiSelection || mode == TreeView::ExtendedSelection ||
           mode == TreeView::ContiguousSelection;
}

// The first node of the spans; null when they name none. Positions before the first child are left
// out, as past the last.
NodeData* FirstNodeOf(TreeModel& model, const SelectionSet::Spans& spans) {
    for (const SelectionSet::Span& s : spans) {
        const std::int32_t first = std::max(s.first, 0);
        if (s.parent && s.parent->children && first <= s.last && first < s.parent->children->Count())
            return model.ChildAt(s.parent, static_cast<std::size_t>(first));
    }
    return nullptr;
}

// What changed between before the first change and now. Each change was exact when made, so a
// position only one change touched changed that way; where changes overlap (one gesture selected
// and deselected the same rows), a piece they cover alike was before the opposite of what the first
// change did, and is now what the store holds.
void NetChanges(const std::vector<TreeModel::SelectionDelta::Change>& changes, const SelectionSet& now,
                SelectionSet::Spans& selected, SelectionSet::Spans& deselected) {
    // Each change undid nothing of an earlier one of its kind (what is selected cannot be selected
    // again), so changes overlap only across the kinds: the fewer of one kind are looked up among
    // the other's.
    std::size_t selections = 0;
    for (const auto& c : changes)
        selections += c.selected ? 1 : 0;
    const bool fewerSelected = selections <= changes.size() - selections;
    const std::size_t fewerCount = fewerSelected ? selections : changes.size() - selections;
    bool overlap = false;
    constexpr std::size_t kFew = 8; // looked up one by one, without a set
    if (fewerCount > 0 && fewerCount <= kFew) {
        std::vector<const SelectionSet::Span*> few;
        for (const auto& c : changes)
            if (c.selected == fewerSelected)
                few.push_back(&c.span);
        for (const auto& c : changes)
            if (c.selected != fewerSelected)
                for (const SelectionSet::Span* f : few)
                    overlap = overlap || (f->parent == c.span.parent && f->first <= c.span.last &&
                                          c.span.first <= f->last);
    } else if (fewerCount > kFew) {
        SelectionSet fewer;
        for (const auto& c : changes)
            if (c.selected == fewerSelected)
                fewer.Add(c.span.parent, c.span.first, c.span.last, nullptr);
        for (const auto& c : changes)
            if (c.selected != fewerSelected && !overlap)
                if (const SelectionSet::Runs* runs = fewer.RunsOf(c.span.parent)) {
                    auto it = runs->upper_bound(c.span.last);
                    overlap = it != runs->begin() && std::prev(it)->second >= c.span.first;
                }
    }
    if (!overlap) {
        for (const auto& c : changes)
            (c.selected ? selected : deselected).push_back(c.span);
        return;
    }
    std::unordered_map<const NodeData*, std::vector<const TreeModel::SelectionDelta::Change*>> byParent;
    for (const auto& c : changes)
        byParent[c.span.parent].push_back(&c);
    for (const auto& [parent, list] : byParent) {
        std::vector<std::int32_t> cuts;
        for (const auto* c : list) {
            cuts.push_back(c->span.first);
            cuts.push_back(c->span.last + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const std::int32_t a = cuts[i];
            const std::int32_t b = cuts[i + 1] - 1;
            const auto first = std::find_if(list.begin(), list.end(), [&](const auto* c) {
                return c->span.first <= a && c->span.last >= b;
            });
            if (first == list.end())
                continue;
            const bool before = !(*first)->selected;
            const bool after = now.Contains(parent, a);
            if (before != after)
                (after ? selected : deselected).push_back({(*first)->span.parent, a, b});
        }
    }
}

} // namespace

NodeSelection TreeViewPrivate::ToRanges(SelectionSet::Spans spans) const {
    model->SortSpans(spans);
    NodeSelection out;
    out.reserve(static_cast<qsizetype>(spans.size()));
    for (const SelectionSet::Span& s : spans)
        out.push_back({s.parent && !s.parent->Has(kIsRoot) ? Node(s.parent) : Node(), s.first, s.last});
    return out;
}

Alive TreeViewPrivate::ReportSelection() {
    if (!model->SelectionPending())
        return Alive::Yes;
    TreeModel::SelectionDelta delta = model->TakeSelectionDelta();
    SelectionSet::Spans selected;
    SelectionSet::Spans deselected;
    NetChanges(delta.changes, model->Selection(), selected, deselected);
    if (!selected.empty() || !deselected.empty()) {
        // The current node's move stays pending while selectionChanged() runs: a handler that moves
        // it again reports both moves as one, from the node current before, and one that removes the
        // new current node leaves the move reported as it ends.
        // Nobody listening (a tree without a selection model, selecting as a log appends): the
        // ranges are not built.
        static const QMetaMethod selectionSignal = QMetaMethod::fromSignal(&TreeView::selectionChanged);
        if (q.isSignalConnected(selectionSignal)) {
            if (delta.currentMoved)
                model->KeepCurrentMove(delta.previous);
            const NodeSelection added = ToRanges(std::move(selected));
            const NodeSelection removed = ToRanges(std::move(deselected));
            if (!Raise([&] { emit q.selectionChanged(added, removed); }))
                return Alive::No;
            return ReportSelection();
        }
    }
    const Node previous = delta.previous;
    const Node current(model->Current());
    // A node current before that has left the tree, and none current now: nothing a listener sees
    // changed, as removing the current node raises nothing.
    const bool currentMoved = delta.currentMoved && previous.data_ptr() != model->Current() &&
                              !(current.isNull() && previous.isRemoved());
    if (currentMoved && !Raise([&] { emit q.currentNodeChanged(current, previous); }))
        return Alive::No;
    return Alive::Yes;
}

void TreeViewPrivate::ApplyCommand(const SelectionSet::Spans& spans,
                                   QItemSelectionModel::SelectionFlags command) {
    using F = QItemSelectionModel;
    // One change after the Clear, as QItemSelectionModel merges a command: Deselect outweighs
    // Toggle, which outweighs Select.
    if (command & F::Deselect)
        command &= ~(F::Select | F::Toggle);
    else if (command & F::Toggle)
        command &= ~F::Select;
    if (!model->SelectionFollowsCurrent()) {
        if (command & F::Clear) {
            if (command & F::Select)
                model->SelectOnly(spans);
            else {
                model->ClearSelection();
                if (command & F::Toggle)
                    model->SelectSpans(spans, TreeModel::SelectOp::Select);
            }
        } else if (command & F::Select)
            model->SelectSpans(spans, TreeModel::SelectOp::Select);
        else if (command & F::Deselect)
            model->SelectSpans(spans, TreeModel::SelectOp::Deselect);
        else if (command & F::Toggle)
            model->SelectSpans(spans, TreeModel::SelectOp::Toggle);
        return;
    }
    // One node, the current one: the first node named takes the selection, or leaves it.
    NodeData* node = FirstNodeOf(*model, spans);
    NodeData* current = model->Current();
    const bool isCurrent = node && node == current;
    if (command & (F::Select | F::Toggle)) {
        if ((command & F::Toggle) && isCurrent && !(command & F::Clear))
            model->SetCurrent(nullptr);
        else if (node)
            model->SetCurrent(node);
    } else if ((command & F::Clear) || ((command & F::Deselect) && isCurrent)) {
        model->SetCurrent(nullptr);
    }
}

TreeView::SelectionMode TreeView::selectionMode() const {
    return d->s.selectionMode;
}

void TreeView::setSelectionMode(SelectionMode mode) {
    if (mode == d->s.selectionMode)
        return;
    d->s.selectionMode = mode;
    d->SyncSettings();
    TreeModel& m = *d->model;
    m.SetSelectionFollowsCurrent(mode == SingleSelection);
    if (mode == SingleSelection)
        m.SelectOnly(m.Current() ? SelectionSet::Spans{m.SpanOf(m.Current())} : SelectionSet::Spans{});
    else if (mode == NoSelection)
        m.ClearSelection();
    if (!d->ReportSelection())
        return;
    emit selectionModeChanged(mode);
}

Node TreeView::currentNode() const {
    return Node(d->model->Current());
}

bool TreeView::setCurrentNode(const Node& node, QItemSelectionModel::SelectionFlags command) {
    NodeData* n = nullptr;
    if (!node.isNull()) {
        n = d->Own(node);
        if (!n)
            return false;
        d->model->ShowNode(n);
    }
    TreeModel& m = *d->model;
    m.SetCurrent(n);
    if (n && command != QItemSelectionModel::NoUpdate) {
        m.SetAnchor(n);
        d->ApplyCommand({m.SpanOf(n)}, command);
    }
    (void)d->ReportSelection();
    return true;
}

bool TreeView::isSelected(const Node& node) const {
    NodeData* n = d->Own(node);
    return n && d->model->IsSelected(n);
}

qint64 TreeView::selectionCount() const {
    return d->model->Selection().Count();
}

NodeSelection TreeView::selection() const {
    SelectionSet::Spans spans;
    d->model->Selection().ForEachParent([&](NodeData* parent, const SelectionSet::Runs& runs) {
        for (const auto& [a, b] : runs)
            spans.push_back({parent, a, b});
    });
    return d->ToRanges(std::move(spans));
}

SelectedNodes TreeView::selectedNodes() const {
    return SelectedNodes(selection(), this);
}

bool TreeView::select(const Node& node, QItemSelectionModel::SelectionFlags command) {
    NodeData* n = d->Own(node);
    if (!n || !n->parent)
        return false;
    d->ApplyCommand({d->model->SpanOf(n)}, command);
    (void)d->ReportSelection();
    return true;
}

bool TreeView::select(const NodeSelection& ranges, QItemSelectionModel::SelectionFlags command) {
    SelectionSet::Spans spans;
    spans.reserve(static_cast<std::size_t>(ranges.size()));
    for (const NodeRange& r : ranges) {
        NodeData* parent = r.parent.isNull() ? d->model->Root() : d->Own(r.parent);
        if (!parent)
            return false;
        if (parent->children && r.first <= r.last)
            spans.push_back({parent, r.first, r.last});
    }
    d->ApplyCommand(spans, command);
    (void)d->ReportSelection();
    return true;
}

void TreeView::selectAll() {
    if (!SelectsMany(d->s.selectionMode))
        return;
    TreeModel& m = *d->model;
    m.SelectOnly(m.SpansOfRows(0, m.RowCount() - 1));
    (void)d->ReportSelection();
}

void TreeView::clearSelection() {
    TreeModel& m = *d->model;
    if (m.SelectionFollowsCurrent())
        m.SetCurrent(nullptr);
    else
        m.ClearSelection();
    (void)d->ReportSelection();
}

} // namespace OndoTreeView
