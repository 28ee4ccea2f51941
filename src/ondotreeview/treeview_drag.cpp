// Drag and drop with dragMode ManualDrag. Dragging a node past the drag distance raises
// dragStarting() for it (and the other selected nodes, when it is one of them) with copy and move
// allowed and starts the drag with the actions the handler left
// (none: no drag). Over the tree the node under the pointer is the drop target (DropTarget
// colors); with dragAutoExpand a collapsed target expands after a short hover. A drop raises
// dropRequested(); the tree moves nothing itself.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>

namespace OndoTreeView {

namespace {

constexpr int kAutoExpandDelayMs = 600;

} // namespace

Qt::DropAction TreeView::execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) {
    return drag->exec(actions, preferred);
}

Alive TreeViewPrivate::StartDrag(const Node& node, QPoint pressPos) {
    if (node.isNull() || node.isRemoved())
        return Alive::Yes;
    // A press on one of the selected nodes drags them all, in display order; else the node alone.
    QList<Node> nodes;
    if (controller.SelectsMany() && model->IsSelected(node.data_ptr()))
        nodes = q.selectedNodes().toList();
    if (nodes.isEmpty())
        nodes = {node};
    QStringList captions;
    QStringList keys;
    for (const Node& n : nodes) {
        captions << n.text();
        keys << n.key();
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(captions.join(QLatin1Char('\n')));
    data->setData(QStringLiteral("application/x-ondo-treeview-node"), keys.join(QLatin1Char('\n')).toUtf8());
    DragStartEvent event(node, nodes, data.get(), Qt::CopyAction | Qt::MoveAction);
    if (!Raise([&] { emit q.dragStarting(&event); }))
        return Alive::No;
    const Qt::DropActions actions = event.isAccepted() ? event.supportedActions() : Qt::DropActions();
    if (!actions || node.isRemoved())
        return Alive::Yes;
    // Owned by the tree: deleted below, or with the tree by a handler during the drag.
    QPointer<QDrag> drag = new QDrag(&q);
    const std::int32_t row = model->RowOf(node.data_ptr());
    if (row >= 0) {
        const RowBoxes g = layout.Row(node.data_ptr(), model->Depth(node.data_ptr()), row);
        const QRect box = layout.Visual(g.label.united(g.image.isEmpty() ? g.label : g.image));
        const qreal ratio = q.devicePixelRatio();
        QPixmap pixmap(box.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        q.viewport()->render(&pixmap, QPoint(), QRegion(box));
        drag->setPixmap(pixmap);
        drag->setHotSpot(pressPos - box.topLeft());
    }
    drag->setMimeData(data.release());
    const Qt::DropAction preferred = actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
    dragging = true;
    QPointer<TreeView> self(&q);
    q.execDrag(drag, actions, preferred);
    if (!self)
        return Alive::No;
    delete drag.data();
    dragging = false;
    SetDropTarget(nullptr);
    return Alive::Yes;
}

void TreeViewPrivate::SetDropTarget(NodeData* node) {
    if (dropTarget.data_ptr() == node)
        return;
    const Node old = std::exchange(dropTarget, Node(node));
    autoExpandTimer.stop();
    if (node && s.dragAutoExpand && node->ShowsButton() && !node->Has(kExpanded))
        autoExpandTimer.start(kAutoExpandDelayMs);
    RepaintNode(old.data_ptr());
    RepaintNode(node);
}

void TreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (d->s.dragMode != ManualDrag) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    d->SetDropTarget(d->layout.HitTest(event->position().toPoint()).node);
}

void TreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (d->s.dragMode != ManualDrag) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Near the top or bottom edge the tree scrolls, so every row can be reached.
    const TreeLayout& layout = d->layout;
    const int edge = layout.RowHeight() / 2;
    if (pos.y() < edge)
        d->SetTopRow(layout.TopRow() - 1);
    else if (pos.y() >= viewport()->height() - edge)
        d->SetTopRow(layout.TopRow() + 1);
    d->SetDropTarget(layout.HitTest(pos).node);
    event->acceptProposedAction();
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    d->SetDropTarget(nullptr);
    event->accept();
}

void TreeView::dropEvent(QDropEvent* event) {
    if (d->s.dragMode != ManualDrag) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const TreeLayout& layout = d->layout;
    const HitInfo hit = layout.HitTest(pos);
    const Node node(hit.node);
    const bool above = hit.node && pos.y() < layout.RowTop(hit.row) + layout.RowHeight() / 2;
    d->SetDropTarget(nullptr);
    event->acceptProposedAction();
    const QMimeData* data = event->mimeData();
    static_cast<void>(
        d->Raise([&] { emit dropRequested(data, node, above, static_cast<HitPart>(hit.part)); }));
}

} // namespace OndoTreeView
