// The tree view's input as Qt delivers it: mouse, wheel, keys, focus, info tips; and the raising of
// signals. The controller (treecontroller.h) decides what a gesture does; the order of signals per
// gesture is documented in treeview.h. Every signal goes through Raise(), which afterwards tells
// the controller when a handler's modal loop took input.

#include "ondotreeview/captiontext.h"
#include "ondotreeview/treeaccessible.h"
#include "ondotreeview/treestate.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWheelEvent>

namespace OndoTreeView {

// --- Raising signals --------------------------------------------------------------------------

Alive TreeViewPrivate::RaiseEvent(TreeEvent& e) {
    using Type = TreeEvent::Type;
    TreeView* t = &q;
    const Node node(e.node);
    switch (e.type) {
    case Type::MousePressed:
        return Raise([&] { emit t->mousePressed(e.button, e.modifiers, e.pos); });
    case Type::MouseReleased:
        return Raise([&] { emit t->mouseReleased(e.button, e.modifiers, e.pos); });
    case Type::MouseMoved:
        return Raise([&] { emit t->mouseMoved(e.buttons, e.modifiers, e.pos); });
    case Type::Clicked:
        return Raise([&] { emit t->clicked(); });
    case Type::DoubleClicked:
        return Raise([&] { emit t->doubleClicked(); });
    case Type::NodeClicked:
        return Raise([&] { emit t->nodeClicked(node); });
    case Type::NodeDoubleClicked:
        return Raise([&] { emit t->nodeDoubleClicked(node); });
    case Type::NodeRightClicked:
        return Raise([&] {
            emit t->nodeRightClicked(node,
                                     e.byKeyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse);
        });
    case Type::NodeCheckToggled:
        return Raise([&] { emit t->nodeCheckToggled(node); });
    case Type::Activated:
        return Raise([&] { emit t->activated(node); });
    case Type::ExpandRequested:
    case Type::CollapseRequested: {
        // The user decides about this node now: a restored state no longer waits to decide it.
        if (pendingState)
            pendingState->UserToggles(e.node.data_ptr(), e.type == Type::CollapseRequested);
        NodeEvent event(node);
        const Alive alive = Raise([&] {
            if (e.type == Type::ExpandRequested)
                emit t->expandRequested(&event);
            else
                emit t->collapseRequested(&event);
        });
        e.cancel = !event.isAccepted();
        return alive;
    }
    case Type::FetchChildren:
        return Raise([&] { emit t->fetchChildren(node); });
    case Type::Expanded:
        return Raise([&] { emit t->expanded(node); });
    case Type::Collapsed:
        return Raise([&] { emit t->collapsed(node); });
    case Type::SelectedNodeChanged:
        if (!ReportSelection())
            return Alive::No;
        return Raise([&] { emit t->selectedNodeChanged(Node(model->Current())); });
    }
    return Alive::Yes;
}

// --- Mouse ------------------------------------------------------------------------------------

// The input handlers end with the controller's call: whether the view survived it, nothing follows.
void TreeView::mousePressEvent(QMouseEvent* event) {
    static_cast<void>(
        d->controller.Press(event->button(), event->modifiers(), event->position().toPoint(), false));
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    static_cast<void>(
        d->controller.Release(event->button(), event->modifiers(), event->position().toPoint()));
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    static_cast<void>(d->controller.Press(event->button(), event->modifiers(), event->position().toPoint(),
                                          event->button() == Qt::LeftButton));
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (d->controller.Move(event->buttons(), event->modifiers(), pos) == Alive::Yes)
        static_cast<void>(d->UpdateStatusTip(d->layout.NodeAt(pos)));
}

void TreeView::wheelEvent(QWheelEvent* event) {
    // A wheel turn commits an open edit before it scrolls.
    if (d->editor && !d->FinishLabelEdit(true))
        return;
    QAbstractScrollArea::wheelEvent(event);
}

void TreeViewPrivate::UpdateInfoTip(QPoint viewportPos, QPoint globalPos) {
    const HitInfo hit = layout.HitTest(viewportPos);
    if (!hit.node) {
        QToolTip::hideText();
        return;
    }
    const RowBoxes g = layout.Row(hit.node, model->Depth(hit.node), hit.row);
    // A node's own tip shows anywhere on its row, as Qt shows a widget's.
    if (hit.node->Extra() && !hit.node->Extra()->toolTip.isEmpty()) {
        QToolTip::showText(globalPos, hit.node->Extra()->toolTip, q.viewport(), g.row);
        return;
    }
    if (!s.hotTracking && !s.captionToolTips) {
        QToolTip::hideText();
        return;
    }
    const bool cutOff = g.label.left() < 0 || g.label.right() >= q.viewport()->width();
    if (!cutOff || hit.part == TreeView::HitButton || hit.part == TreeView::HitCheckBox) {
        QToolTip::hideText();
        return;
    }
    // The caption is shown as typed: escaped, so no markup in it is ever interpreted.
    const QString tip = QStringLiteral("<p style='white-space:pre'>%1</p>")
                            .arg(OneLineCaption(hit.node->TextView(), kMaxDrawnChars).toHtmlEscaped());
    QToolTip::showText(globalPos, tip, q.viewport(), layout.Visual(g.label));
}

bool TreeView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        d->UpdateInfoTip(help->pos(), help->globalPos());
        return true;
    }
    case QEvent::Leave:
        d->controller.SetHot(nullptr);
        if (!d->UpdateStatusTip(nullptr))
            return true;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

Alive TreeViewPrivate::UpdateStatusTip(NodeData* node) {
    const QString tip = node && node->Extra() ? node->Extra()->statusTip : QString();
    // As Qt's item views: a status tip is sent on entering a row that has one, and an empty one
    // clears it on leaving for a row without.
    if (node == statusTipNode.data_ptr() || (tip.isEmpty() && !statusTipShown)) {
        statusTipNode = Node(node);
        return Alive::Yes;
    }
    statusTipNode = Node(node);
    statusTipShown = !tip.isEmpty();
    QPointer<TreeView> self(&q);
    QStatusTipEvent event(tip);
    QCoreApplication::sendEvent(&q, &event);
    return self ? Alive::Yes : Alive::No;
}

// --- Keys -------------------------------------------------------------------------------------

void TreeView::keyPressEvent(QKeyEvent* event) {
    // While the label editor is open, keys are the editor's alone. A key it has no use for (Ctrl,
    // Shift or Alt alone, Up, Down) it ignores, and Qt then offers the key to its parents, the
    // viewport and this tree: taken here, it raises nothing and moves nothing.
    if (d->editor) {
        event->accept();
        return;
    }
    KeyEvent key(event);
    if (!d->Raise([&] { emit keyPressed(&key); }))
        return;
    // Swallowed by the handler; or a label editor opened meanwhile (a handler's modal loop ran
    // the timer of a second click), which takes the keys from here.
    if (!key.isAccepted() || d->editor)
        return;
    bool typed = true;
    if (!event->text().isEmpty()) {
        KeyEvent character(event);
        if (!d->Raise([&] { emit characterTyped(&character); }))
            return;
        if (d->editor)
            return;
        typed = character.isAccepted();
    }
    bool handled = true;
    // The key event is Qt's: it may be read after the view is gone, and a key of a destroyed view
    // stays accepted, so that it reaches no other widget.
    if (d->controller.Key(event->key(), event->text(), event->modifiers(), typed, handled) == Alive::Yes &&
        !handled)
        event->ignore();
}

// The Menu key raises nodeRightClicked() from its key press (see Key()); the keyboard context-menu
// event that the window system also sends for it would be a second request for the same menu.
void TreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

// --- Focus ------------------------------------------------------------------------------------

void TreeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    d->RepaintAll();
    // A pop-up menu leaves the focus where it was: nothing changed for the control.
    if (event->reason() == Qt::PopupFocusReason || d->focused)
        return;
    d->focused = true;
    NotifyTreeFocus(this, d->accessibility.get());
    static_cast<void>(d->Raise([&] { emit focusGained(); }));
}

void TreeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    d->RepaintAll();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    d->controller.DropPress();
    // The label editor is part of the control: focus moving into it is no loss.
    if (d->editor && QApplication::focusWidget() == d->editor.data())
        return;
    if (!d->focused)
        return;
    d->focused = false;
    static_cast<void>(d->Raise([&] { emit focusLost(); }));
}

void TreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        d->UpdateMetrics();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        d->RepaintAll();
    QAbstractScrollArea::changeEvent(event);
}

} // namespace OndoTreeView
