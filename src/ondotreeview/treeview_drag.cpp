// Drag and drop with `oledropmode` 1. Dragging a node past the drag distance raises OLEStartDrag
// with AllowedEffects 3 (copy and move) and starts the drag with the effects the handler left
// (none when 0). Over the tree the node under the pointer is the drop target (state-4 colours);
// with `dragautoexpand` a collapsed target expands after a short hover. A drop raises
// DragDropRequest(data, node or none, Above, HitTest); the control moves nothing itself.

#include "treecontrol/corenames.h"
#include "treecontrol/dragseam.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace ondo {

namespace {

DragRunner& Runner() {
    static DragRunner runner;
    return runner;
}

// OLE drop effects: 1 copy, 2 move, 4 link.
Qt::DropActions ActionsOf(std::int32_t effects) {
    Qt::DropActions a;
    if (effects & 1)
        a |= Qt::CopyAction;
    if (effects & 2)
        a |= Qt::MoveAction;
    if (effects & 4)
        a |= Qt::LinkAction;
    return a;
}

constexpr int kAutoExpandDelayMs = 600;

} // namespace

void SetDragRunner(DragRunner runner) {
    Runner() = std::move(runner);
}

Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction preferred) {
    if (Runner())
        return Runner()(drag, allowed, preferred);
    return drag.exec(allowed, preferred);
}

void TreeView::StartDrag(const Node& node, QPoint pressPos) {
    TreeViewState& v = *m_view;
    if (node.IsNothing() || node.Removed())
        return;
    auto data = std::make_unique<QMimeData>();
    data->setText(node.Text());
    data->setData(QStringLiteral("application/x-ondo-treeview-node"), node.Key().toUtf8());
    std::int32_t allowedEffects = 3;
    if (!Raise([&] { emit OLEStartDrag(data.get(), allowedEffects); }))
        return;
    const Qt::DropActions actions = ActionsOf(allowedEffects);
    if (!actions || node.Removed())
        return;
    auto* drag = new QDrag(this); // owned by the tree until deleted below
    const std::int32_t row = m_model->RowOf(node.Data());
    if (row >= 0) {
        const RowBoxes g = m_view->layout.Row(node.Data(), m_model->Depth(node.Data()), row);
        const QRect box = g.label.united(g.image.isEmpty() ? g.label : g.image);
        QPixmap pixmap(box.size() * devicePixelRatio());
        pixmap.setDevicePixelRatio(devicePixelRatio());
        pixmap.fill(Qt::transparent);
        viewport()->render(&pixmap, QPoint(), QRegion(box));
        drag->setPixmap(pixmap);
        drag->setHotSpot(pressPos - box.topLeft());
    }
    drag->setMimeData(data.release());
    const Qt::DropAction preferred = actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
    v.dragging = true;
    QPointer<TreeView> self(this);
    RunDrag(*drag, actions, preferred);
    delete drag;
    if (!self)
        return;
    m_view->dragging = false;
    SetDropTarget(nullptr);
}

void TreeView::SetDropTarget(NodeData* node) {
    TreeViewState& v = *m_view;
    if (v.dropTarget.Data() == node)
        return;
    v.dropTarget = Node(node);
    v.autoExpandTimer.stop();
    if (node && v.s.dragAutoExpand != 0 && node->children && !node->Has(kExpanded))
        v.autoExpandTimer.start(kAutoExpandDelayMs);
    viewport()->update();
}

void TreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (m_view->s.oleDropMode != 1) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    SetDropTarget(m_view->layout.HitTest(event->position().toPoint()).node);
}

void TreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_view->s.oleDropMode != 1) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Near the top or bottom edge the tree scrolls, so every row can be reached.
    const TreeLayout& layout = m_view->layout;
    const int edge = layout.RowHeight() / 2;
    if (pos.y() < edge)
        SetTopRow(layout.TopRow() - 1);
    else if (pos.y() >= viewport()->height() - edge)
        SetTopRow(layout.TopRow() + 1);
    SetDropTarget(layout.HitTest(pos).node);
    event->acceptProposedAction();
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropTarget(nullptr);
    event->accept();
}

void TreeView::dropEvent(QDropEvent* event) {
    if (m_view->s.oleDropMode != 1) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const TreeLayout& layout = m_view->layout;
    const HitInfo hit = layout.HitTest(pos);
    const Node node(hit.node);
    const bool above = hit.node && pos.y() < layout.RowTop(hit.row) + layout.RowHeight() / 2;
    SetDropTarget(nullptr);
    event->acceptProposedAction();
    auto* data = const_cast<QMimeData*>(event->mimeData());
    Raise([&] { emit DragDropRequest(data, node, above, hit.part); });
}

} // namespace ondo
