// The tree view's filters (treeview.h, "Filters"): the text filter's matcher, the predicate run
// as a call out, and the settings. The node store does the filtering (treemodel_filter.cpp).

#include "ondotreeview/textmatch.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

namespace OndoTreeView {

namespace {

TreeModel::FilterMode StoreMode(TreeView::FilterMode mode) {
    switch (mode) {
    case TreeView::FilterKeepSubtrees:
        return TreeModel::FilterMode::KeepSubtrees;
    case TreeView::FilterMarkMatches:
        return TreeModel::FilterMode::MarkMatches;
    case TreeView::FilterKeepAncestors:
        break;
    }
    return TreeModel::FilterMode::KeepAncestors;
}

} // namespace

void TreeView::setFilterText(const QString& text, Qt::MatchFlags flags) {
    if (text.isEmpty()) {
        clearFilter();
        return;
    }
    if (d->model->Answering())
        return;
    auto matcher = std::make_shared<const TextMatch>(text, flags);
    d->filterText = matcher;
    // The text test runs no code of the caller's: it is no call out.
    TreeModel::FilterTest test{[matcher](NodeData* n) { return matcher->Matches(n->TextView()); }, false,
                               true, matcher->Text(), matcher->SourceFlags()};
    if (!d->model->SetFilter(std::move(test), StoreMode(d->filterMode)))
        return;
    static_cast<void>(d->model->Report());
}

void TreeView::setFilter(NodeFilter filter) {
    if (!filter) {
        clearFilter();
        return;
    }
    if (d->model->Answering())
        return;
    d->filterText.reset();
    auto keep = std::make_shared<const NodeFilter>(std::move(filter));
    // A predicate sees nodes; a source sees only text: the virtual branches show unfiltered.
    TreeModel::FilterTest test;
    test.matches = [keep](NodeData* n) {
        return (*keep)(Node(n));
    };
    test.callsOut = true;
    if (!d->model->SetFilter(std::move(test), StoreMode(d->filterMode)))
        return; // the predicate destroyed the tree
    static_cast<void>(d->model->Report());
}

void TreeView::clearFilter() {
    if (!d->model->FilterStands() || d->model->Answering())
        return;
    d->filterText.reset();
    d->model->ClearFilter();
    static_cast<void>(d->model->Report());
}

void TreeView::invalidateFilter() {
    if (!d->model->Refilter())
        return;
    static_cast<void>(d->model->Report());
}

bool TreeView::isFilterActive() const {
    return d->model->FilterStands();
}

bool TreeView::matchesFilter(const Node& node) const {
    return TreeModel::ModelOf(node.data_ptr()) == d->model.get() && d->model->IsFilterMatch(node.data_ptr());
}

TreeView::FilterMode TreeView::filterMode() const {
    return d->filterMode;
}

void TreeView::setFilterMode(FilterMode mode) {
    if (d->filterMode == mode || d->model->Answering())
        return;
    d->filterMode = mode;
    // A predicate, or a handler of the selection's signals, may destroy the tree.
    if (!d->model->SetFilterMode(StoreMode(mode)) || !d->model->Report())
        return;
    emit filterModeChanged(mode);
}

bool TreeView::filterHighlight() const {
    return d->filterHighlight;
}

void TreeView::setFilterHighlight(bool on) {
    if (d->filterHighlight == on)
        return;
    d->filterHighlight = on;
    d->RepaintAll();
    emit filterHighlightChanged(on);
}

} // namespace OndoTreeView
