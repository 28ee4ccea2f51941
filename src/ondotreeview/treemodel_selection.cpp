// The node store's current node, anchor and selection (treemodel.h).

#include "ondotreeview/treemodel.h"

#include <algorithm>
#include <unordered_map>

namespace OndoTreeView {

void TreeModel::SetCurrent(NodeData* node) {
    if (node && node->Has(kTransient))
        Materialize(node);
    if (m_selectionFollowsCurrent)
        SelectOnly(node ? SelectionSet::Spans{SpanOf(node)} : SelectionSet::Spans{});
    if (node == m_current)
        return;
    NodeData* previous = m_current;
    if (!m_delta.currentMoved) {
        m_delta.currentMoved = true;
        m_delta.previous = Node(previous);
    }
    m_current = node;
    Tell([&](TreeListener& l) { l.CurrentChanged(previous, node); });
}

void TreeModel::SetAnchor(NodeData* node) {
    if (node && node->Has(kTransient))
        Materialize(node);
    m_anchor = node;
}

SelectionSet::Span TreeModel::SpanOf(NodeData* node) const {
    const auto at = static_cast<std::int32_t>(PositionOf(node));
    return {node->parent, at, at};
}

bool TreeModel::IsSelected(const NodeData* node) const {
    if (m_selection.Empty() || !node || !node->parent || node->Has(kRemoved))
        return false;
    return m_selection.Contains(node->parent, static_cast<std::int32_t>(PositionOf(node)));
}

void TreeModel::NoteSelection(SelectionSet::Spans&& selected, SelectionSet::Spans&& deselected,
                              std::vector<SelectionDelta::Change>* inOrder) {
    if (selected.empty() && deselected.empty())
        return;
    Tell([&](TreeListener& l) { l.SelectionSpansChanged(selected, deselected); });
    std::vector<SelectionDelta::Change>& changes = m_delta.changes;
    if (changes.empty() && inOrder) {
        changes = std::move(*inOrder);
        return;
    }
    if (inOrder) {
        changes.insert(changes.end(), inOrder->begin(), inOrder->end());
        return;
    }
    // Room for a large change at once, so 10^5 spans are not copied over and over as the list
    // grows; small changes keep the vector's own doubling. The deselected and the selected spans
    // of one call are apart, so their order does not matter.
    const std::size_t needed = changes.size() + selected.size() + deselected.size();
    if (needed > changes.capacity())
        changes.reserve(std::max(needed, 2 * changes.capacity()));
    for (const SelectionSet::Span& s : deselected)
        changes.push_back({s, false});
    for (const SelectionSet::Span& s : selected)
        changes.push_back({s, true});
}

void TreeModel::SelectSpans(const SelectionSet::Spans& spans, SelectOp op) {
    SelectionSet::Spans selected;
    SelectionSet::Spans deselected;
    // Spans may overlap: one that toggles what an earlier one selected undoes it. The changes are
    // recorded span by span, in the order made, for the report to tell the net change.
    std::vector<SelectionDelta::Change> inOrder;
    for (const SelectionSet::Span& s : spans) {
        if (!s.parent || !s.parent->children || s.parent->Has(kRemoved))
            continue;
        const std::int32_t first = std::max(0, s.first);
        const std::int32_t last = std::min(s.last, s.parent->children->Count() - 1);
        const std::size_t selectedBefore = selected.size();
        const std::size_t deselectedBefore = deselected.size();
        switch (op) {
        case SelectOp::Select:
            m_selection.Add(s.parent, first, last, &selected);
            break;
        case SelectOp::Deselect:
            m_selection.Remove(s.parent, first, last, &deselected);
            break;
        case SelectOp::Toggle:
            m_selection.Toggle(s.parent, first, last, &selected, &deselected);
            break;
        }
        for (std::size_t i = deselectedBefore; i < deselected.size(); ++i)
            inOrder.push_back({deselected[i], false});
        for (std::size_t i = selectedBefore; i < selected.size(); ++i)
            inOrder.push_back({selected[i], true});
    }
    NoteSelection(std::move(selected), std::move(deselected), &inOrder);
}

void TreeModel::SelectOnly(const SelectionSet::Spans& spans) {
    SelectionSet::Spans deselected;
    if (!m_selection.Empty())
        m_selection.RemoveAllBut(spans, &deselected);
    SelectionSet::Spans selected;
    for (const SelectionSet::Span& s : spans)
        if (s.parent && s.parent->children && !s.parent->Has(kRemoved))
            m_selection.Add(s.parent, std::max(0, s.first), std::min(s.last, s.parent->children->Count() - 1),
                            &selected);
    NoteSelection(std::move(selected), std::move(deselected));
}

void TreeModel::AddShownBelow(NodeData* parent, std::int32_t from, std::int32_t to,
                              SelectionSet::Spans& out) {
    // Depth first, so the spans come in display order: an open child's span, then the spans below
    // it, then its next open sibling's. A child shows more than its own row exactly when it is open
    // with children, so the lists' sums find those children without visiting the others.
    struct Item {
        NodeData* node;
        std::int32_t from;
        std::int32_t to;
    };
    std::vector<Item> stack{{parent, from, to}};
    bool top = true;
    std::vector<NodeData*> open;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (!top)
            out.push_back({item.node, item.from, item.to});
        top = false;
        const ChildList& list = *item.node->children;
        open.clear();
        std::int32_t at = item.from;
        const std::int32_t end = item.to + 1;
        if (m_filter) {
            // Children a filter hides show no row, so the sums tell no more which children show
            // rows below them: each child is looked at.
            for (std::int32_t i = at; i < end; ++i)
                if (NodeData* c = list.At(i);
                    c && c->children && c->Has(kExpanded) && !c->Has(kFilteredOut) && c->Inner() > 0)
                    open.push_back(c);
            at = end;
        }
        while (at < end) {
            const std::int32_t base = list.RowsBefore(at) - at;
            if (list.RowsBefore(end) - end == base)
                break;
            // The first child from `at` with rows of its own children: by halving.
            std::int32_t lo = at;
            std::int32_t hi = end - 1;
            while (lo < hi) {
                const std::int32_t mid = lo + (hi - lo) / 2;
                if (list.RowsBefore(mid + 1) - (mid + 1) > base)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (NodeData* c = list.At(lo); c && c->children && c->Has(kExpanded))
                open.push_back(c);
            at = lo + 1;
        }
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            stack.push_back({*it, 0, (*it)->children->Count() - 1});
    }
}

SelectionSet::Spans TreeModel::SpansOfRows(std::int32_t first, std::int32_t last) {
    SelectionSet::Spans out;
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    if (first > last)
        return out;
    // The path down to the first row: each level's parent and position.
    std::vector<std::pair<NodeData*, std::int32_t>> path;
    NodeData* parentOfFirst = nullptr;
    std::int32_t positionOfFirst = 0;
    PlaceOfRow(first, parentOfFirst, positionOfFirst,
               [&path](NodeData* p, std::int32_t at) { path.emplace_back(p, at); });
    // From the deepest level up: the first row's siblings from its position, as far as the rows
    // go, then the parent's later siblings, and so on, until the last row falls in a list; then
    // down into the child whose branch holds it.
    std::int32_t remaining = last - first + 1;
    NodeData* p = nullptr;
    std::int32_t from = 0;
    for (std::size_t level = path.size(); level-- > 0;) {
        p = path[level].first;
        from = path[level].second + (level + 1 < path.size() ? 1 : 0);
        ChildList& list = *p->children;
        const std::int32_t rowsFrom = list.Rows() - list.RowsBefore(from);
        if (remaining <= rowsFrom)
            break;
        if (from < list.Count()) {
            out.push_back({p, from, list.Count() - 1});
            AddShownBelow(p, from, list.Count() - 1, out);
        }
        remaining -= rowsFrom;
        p = nullptr;
    }
    while (p && remaining > 0) {
        ChildList& list = *p->children;
        const std::int32_t endRow = list.RowsBefore(from) + remaining - 1;
        std::int32_t before = 0;
        const std::int32_t endPos = list.PositionAtRow(endRow, before);
        out.push_back({p, from, endPos});
        if (endPos > from)
            AddShownBelow(p, from, endPos - 1, out);
        // The rows of the last child's branch that the range still covers.
        remaining = endRow - before;
        p = list.At(endPos);
        from = 0;
        if (p && !p->children)
            break;
    }
    if (m_filter) {
        // The runs leave out the children a filter hides: they take no selection.
        SelectionSet::Spans shown;
        for (const SelectionSet::Span& span : out) {
            const ChildList& list = *span.parent->children;
            std::int32_t start = span.first;
            for (std::int32_t i = span.first; i <= span.last + 1; ++i) {
                const NodeData* c = i <= span.last ? list.At(i) : nullptr;
                if (i <= span.last && !(c && c->Has(kFilteredOut)))
                    continue;
                if (start < i)
                    shown.push_back({span.parent, start, i - 1});
                start = i + 1;
            }
        }
        out = std::move(shown);
    }
    return out;
}

Alive TreeModel::Report() {
    if (m_delta.Empty())
        return Alive::Yes;
    if (!m_reporter) {
        m_delta = {};
        return Alive::Yes;
    }
    // A copy: the reporter runs the caller's handlers, which may destroy the store.
    const std::function<Alive()> reporter = m_reporter;
    return reporter();
}

bool TreeModel::ShownRowsOf(const SelectionSet::Span& span, std::int32_t& firstRow, std::int32_t& lastRow) {
    NodeData* p = span.parent;
    if (!p || !p->children || p->Has(kRemoved) || !(p->Has(kIsRoot) || (p->Has(kExpanded) && IsShown(p))))
        return false;
    const ChildList& list = *p->children;
    const std::int32_t first = std::clamp(span.first, 0, list.Count());
    const std::int32_t end = std::clamp(span.last + 1, first, list.Count());
    if (first == end)
        return false;
    const std::int32_t base = p->Has(kIsRoot) ? 0 : RowOf(p) + 1;
    firstRow = base + list.RowsBefore(first);
    lastRow = base + list.RowsBefore(end - 1); // the last child's own row
    return true;
}

std::vector<std::int32_t> TreeModel::PathOf(const NodeData* parent) const {
    std::vector<std::int32_t> path;
    for (const NodeData* n = parent; n && !n->Has(kIsRoot) && n->parent; n = n->parent)
        path.push_back(static_cast<std::int32_t>(PositionOf(n)));
    std::reverse(path.begin(), path.end());
    return path;
}

void TreeModel::SortSpans(SelectionSet::Spans& spans) const {
    if (spans.size() < 2)
        return;
    // One path per parent; a span's key is its parent's path and its first position.
    std::unordered_map<const NodeData*, std::vector<std::int32_t>> paths;
    const NodeData* last = nullptr;
    for (const SelectionSet::Span& s : spans)
        if (s.parent != last) {
            if (!paths.count(s.parent))
                paths.emplace(s.parent, PathOf(s.parent));
            last = s.parent;
        }
    const auto before = [&](const SelectionSet::Span& a, const SelectionSet::Span& b) {
        if (a.parent == b.parent)
            return a.first < b.first;
        const std::vector<std::int32_t>& pa = paths.at(a.parent);
        const std::vector<std::int32_t>& pb = paths.at(b.parent);
        // Compares the first nodes' paths: the parent's path and then the position.
        const std::size_t n = std::min(pa.size(), pb.size());
        for (std::size_t i = 0; i < n; ++i)
            if (pa[i] != pb[i])
                return pa[i] < pb[i];
        if (pa.size() < pb.size())
            return a.first <= pb[pa.size()]; // b lies below a's parent's child at pb[pa.size()]
        return pa[pb.size()] < b.first;
    };
    // Spans mostly come in order already (one parent's runs, or rows from the top down).
    if (!std::is_sorted(spans.begin(), spans.end(), before))
        std::stable_sort(spans.begin(), spans.end(), before);
}

} // namespace OndoTreeView
