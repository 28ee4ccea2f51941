// Repainting what changed. The node store tells the view each change; the view marks the rows
// whose pixels it changes, in the viewport's pixels at the rows shown now, and Qt paints them
// together at the next paint. A scroll moves the pixels already shown (QWidget::scroll, which moves
// what is marked for repainting with them), so only the rows that come into view are painted.
//
// What each change repaints:
// - a node added: its row and every row below, which moved; when it is the last child, also its
//   previous sibling's rows, whose tree line now goes on down; its parent's row for a first child
//   (a button); nothing when it is not shown, but for the parent's button.
// - a subtree removed: from its first row down, and the previous sibling's rows when it was the
//   last child; its parent's row when it was the only child (told as a change of the parent).
// - a node expanded or collapsed: its row and every row below.
// - the selection, the hot row, the drop target, a node's caption, check mark or looks: the rows of
//   the nodes concerned.
// - the tree's looks, settings, fonts, palette, focus and clearing: everything.
// More than a few dozen row repaints before a paint (a bulk insertion) become one repaint of all.
// With sticky ancestors the pinned band at the top is repainted, never moved: a scroll repaints the
// most the band may take (plus what the scroll moved into it), a change of a pinned node repaints
// the band, and a layout that finds other nodes pinned than the last paint drew (rows appended into
// a pinned branch, a live log) repaints it too.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace OndoTreeView {

namespace {

// Row repaints before a paint beyond which the whole viewport is repainted: finding a row costs a
// walk down the tree, and many changes between two paints (a bulk insertion) repaint it all anyway.
constexpr int kRowRepaintBudget = 32;

} // namespace

bool ViewListener::WantsRows() const {
    return !m_view.repaintAll;
}

void ViewListener::NodeInserted(NodeData* node, std::int32_t row) {
    RowsInserted(node->parent, static_cast<std::int32_t>(m_view.model->PositionOf(node)), 1, row,
                 node->Rows());
}

void ViewListener::NodeMoved(NodeData* node, std::int32_t row, std::int32_t) {
    NodeInserted(node, row);
}

void ViewListener::RowsInserted(NodeData* parent, std::int32_t position, std::int32_t count, std::int32_t row,
                                std::int32_t) {
    m_view.OnStoreChange(TreeViewPrivate::StoreChange::Rows);
    const ChildList& siblings = *parent->children;
    const bool firstChildren = siblings.Count() == count;
    if (row < 0) {
        // Not shown: only first children show, as their parent's button.
        if (firstChildren && !parent->Has(kIsRoot))
            m_view.RepaintNode(parent);
        return;
    }
    std::int32_t from = row;
    if (firstChildren && !parent->Has(kIsRoot))
        from = row - 1; // the parent's row, right above its children
    else if (!firstChildren && position + count == siblings.Count())
        from = row - siblings.RowsAt(position - 1); // the previous last child's line goes on down
    m_view.RepaintRows(from, INT32_MAX);
}

void ViewListener::RowsRemoved(NodeData* parent, bool wasLast, std::int32_t row, std::int32_t) {
    m_view.OnStoreChange(TreeViewPrivate::StoreChange::Rows | TreeViewPrivate::StoreChange::Removal);
    if (row < 0)
        return;
    std::int32_t from = row;
    // The new last child's tree line now ends at its own row.
    if (wasLast && parent->children && !parent->children->Empty())
        from = row - parent->children->RowsAt(parent->children->Count() - 1);
    m_view.RepaintRows(from, INT32_MAX);
}

void ViewListener::Cleared() {
    m_view.OnStoreChange(TreeViewPrivate::StoreChange::Rows | TreeViewPrivate::StoreChange::Removal |
                         TreeViewPrivate::StoreChange::Cleared);
    m_view.RepaintAll();
}

void ViewListener::RowsReset() {
    m_view.OnStoreChange(TreeViewPrivate::StoreChange::Rows);
    m_view.RepaintAll();
}

void ViewListener::ExpansionChanged(NodeData*, std::int32_t row) {
    m_view.OnStoreChange(TreeViewPrivate::StoreChange::Rows);
    if (row >= 0)
        m_view.RepaintRows(row, INT32_MAX);
}

void ViewListener::CurrentChanged(NodeData* previous, NodeData* current) {
    m_view.OnStoreChange({});
    m_view.RepaintNode(previous);
    m_view.RepaintNode(current);
}

void ViewListener::SelectionSpansChanged(const SelectionSet::Spans& selected,
                                         const SelectionSet::Spans& deselected) {
    m_view.OnStoreChange({});
    // A few runs repaint the rows they show; many, the viewport.
    constexpr std::size_t kFewSpans = 16;
    if (selected.size() + deselected.size() > kFewSpans) {
        m_view.RepaintAll();
        return;
    }
    for (const auto* spans : {&selected, &deselected})
        for (const SelectionSet::Span& span : *spans) {
            std::int32_t first = 0;
            std::int32_t last = 0;
            if (m_view.model->ShownRowsOf(span, first, last))
                m_view.RepaintRows(first, last);
        }
}

void ViewListener::NodeChanged(NodeData* node, NodeChange) {
    m_view.OnStoreChange({});
    if (node)
        m_view.RepaintNode(node);
    else
        m_view.RepaintAll();
}

void ViewListener::ShowRequested(NodeData* node) {
    m_view.ScrollToNode(node);
}

Alive ViewListener::OpenRequested(NodeData* node) {
    return m_view.controller.ExpandByCode(node);
}

void TreeViewPrivate::OnStoreChange(StoreChange change) {
    if (destroying)
        return;
    caches.Note(RowsChanged);
    if (change & StoreChange::Removal) {
        // Drop every hold on nodes that have left the tree.
        controller.DropRemoved();
        if (dropTarget.isRemoved())
            dropTarget = Node();
        if (editNode.isRemoved())
            static_cast<void>(FinishLabelEdit(false)); // abandoning calls nothing out
    }
    if (change & StoreChange::Cleared) {
        contentWidth = 0;
        layout.SetTopRow(0);
    } else if (change & StoreChange::Removal) {
        // Rows gone below the top may leave it past the last row: it moves up at once, so that
        // what the viewport shows and what a point hits agree before the layout runs.
        const std::int32_t maxTop = std::max(0, model->RowCount() - layout.VisibleRows());
        if (layout.TopRow() > maxTop)
            SetTopRow(maxTop);
    }
    if (change & StoreChange::Rows)
        QueueLayout();
}

void TreeViewPrivate::RepaintAll() {
    if (destroying)
        return;
    if (!repaintAll) {
        repaintAll = true;
        q.viewport()->update();
    }
    // Every pixel is painted again, at whatever the scroll position is then.
    paintedTop = layout.TopRow();
    paintedX = layout.XOffset();
}

void TreeViewPrivate::RepaintRows(std::int32_t first, std::int32_t last) {
    if (repaintAll || destroying)
        return;
    SyncScroll();
    const std::int32_t top = layout.TopRow();
    // The rows the viewport shows, a partly shown last one included.
    const std::int32_t bottom = top + layout.VisibleRows();
    first = std::max(first, top);
    last = std::min(last, bottom);
    if (first > last)
        return;
    if (++rowRepaints > kRowRepaintBudget) {
        RepaintAll();
        return;
    }
    const int rowH = layout.RowHeight();
    const int y = layout.RowTop(first);
    QWidget* viewport = q.viewport();
    const int height = last == bottom ? viewport->height() - y : (last - first + 1) * rowH;
    viewport->update(QRect(0, y, viewport->width(), height));
}

void TreeViewPrivate::RepaintNode(const NodeData* node) {
    if (!node || repaintAll || destroying)
        return;
    const std::int32_t row = model->RowOf(node);
    if (row >= 0)
        RepaintRows(row, row);
    if (std::find(paintedBand.begin(), paintedBand.end(), node) != paintedBand.end())
        RepaintBand(0);
}

void TreeViewPrivate::RepaintBand(int extra) {
    if (!s.stickyAncestors || repaintAll || destroying)
        return;
    QWidget* viewport = q.viewport();
    const int height = std::min(viewport->height(), layout.MaxPinned() * layout.RowHeight() + extra);
    if (height > 0)
        viewport->update(QRect(0, 0, viewport->width(), height));
}

void TreeViewPrivate::SyncBand() {
    if (!s.stickyAncestors) {
        paintedBand.clear();
        return;
    }
    std::vector<const NodeData*> band;
    for (const TreeLayout::Pinned& p : layout.PinnedRows())
        band.push_back(p.node);
    if (band == paintedBand)
        return;
    RepaintBand(0);
    paintedBand = std::move(band);
}

void TreeViewPrivate::SyncScroll() {
    const std::int32_t top = layout.TopRow();
    const int x = layout.XOffset();
    if (top == paintedTop && x == paintedX)
        return;
    const std::int64_t dy = (static_cast<std::int64_t>(paintedTop) - top) * layout.RowHeight();
    // Right to left the content moves the other way across the viewport.
    const int dx = layout.RightToLeft() ? x - paintedX : paintedX - x;
    paintedTop = top;
    paintedX = x;
    if (repaintAll || destroying)
        return;
    QWidget* viewport = q.viewport();
    // Pixels moved both ways, or by a viewport or more, are all new.
    if ((dx && dy) || std::abs(dy) >= viewport->height() || std::abs(dx) >= viewport->width()) {
        RepaintAll();
        return;
    }
    viewport->scroll(dx, static_cast<int>(dy));
    // The band stays where it is while the rows move under it.
    RepaintBand(static_cast<int>(std::abs(dy)));
}

void TreeViewPrivate::PaintStarts(bool full) {
    rowRepaints = 0;
    if (full)
        repaintAll = false;
    // The pixels follow the scroll position at every change of it; a paint that finds them behind
    // (a position set without SyncScroll) paints what it was asked and then everything.
    if (paintedTop != layout.TopRow() || paintedX != layout.XOffset()) {
        Q_ASSERT_X(false, "TreeViewPrivate::PaintStarts", "a scroll the pixels did not follow");
        RepaintAll();
    }
}

} // namespace OndoTreeView
