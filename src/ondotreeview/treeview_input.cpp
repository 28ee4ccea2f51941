// The tree view's input as Qt delivers it: mouse, wheel, keys, focus, info tips; and the raising of
// events. The controller (treecontroller.h) decides what a gesture does; the order of events per
// gesture is documented in treeview.h. Every event goes through Raise(), which gates it, turns
// pixels into twips and Qt's codes into the platform's, runs it through platform::Dispatch, and
// afterwards tells the controller when a handler's modal loop took input.

#include "platform/controls/keycodes.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "treecontrol/corenames.h"
#include "treecontrol/treeaccessible.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace ondo {

using platform::ButtonCode;
using platform::ButtonsCode;
using platform::CharCode;
using platform::ShiftCode;
using platform::VirtualKey;

// --- Raising events ---------------------------------------------------------------------------

bool TreeView::EventsOn() const {
    return m_view && !m_view->destroying && !m_view->eventsSuppressed && platform::EventsAllowed(this);
}

bool TreeView::RaiseEvent(TreeEvent& e) {
    using Type = TreeEvent::Type;
    const Node node(e.node);
    switch (e.type) {
    case Type::MouseDown:
    case Type::MouseUp:
    case Type::MouseMove: {
        std::int16_t b = e.type == Type::MouseMove ? ButtonsCode(e.buttons) : ButtonCode(e.button);
        std::int16_t shift = ShiftCode(e.modifiers);
        float x = static_cast<float>(e.pos.x() * platform::TwipsPerPixelX());
        float y = static_cast<float>(e.pos.y() * platform::TwipsPerPixelY());
        if (e.type == Type::MouseDown)
            return Raise([&] { emit MouseDown(b, shift, x, y); });
        if (e.type == Type::MouseUp)
            return Raise([&] { emit MouseUp(b, shift, x, y); });
        return Raise([&] { emit MouseMove(b, shift, x, y); });
    }
    case Type::Click:
        return Raise([&] { emit Click(); });
    case Type::DblClick:
        return Raise([&] { emit DblClick(); });
    case Type::NodeClick:
        return Raise([&] { emit NodeClick(node); });
    case Type::NodeDblClick:
        return Raise([&] { emit NodeDblClick(node); });
    case Type::NodeRightClick:
        return Raise([&] { emit NodeRightClick(node); });
    case Type::NodeCheck:
        return Raise([&] { emit NodeCheck(node); });
    case Type::BeforeExpand:
        return Raise([&] { emit BeforeExpand(node, e.cancel); });
    case Type::Expand:
        return Raise([&] { emit Expand(node); });
    case Type::BeforeCollapse:
        return Raise([&] { emit BeforeCollapse(node, e.cancel); });
    case Type::Collapse:
        return Raise([&] { emit Collapse(node); });
    case Type::SelectionChanged:
        return Raise([&] { emit SelectedNodeChanged(); });
    }
    return true;
}

// --- Mouse ------------------------------------------------------------------------------------

void TreeView::mousePressEvent(QMouseEvent* event) {
    m_view->controller.Press(event->button(), event->modifiers(), event->position().toPoint(), false);
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    m_view->controller.Release(event->button(), event->modifiers(), event->position().toPoint());
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_view->controller.Press(event->button(), event->modifiers(), event->position().toPoint(),
                             event->button() == Qt::LeftButton);
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    m_view->controller.Move(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TreeView::wheelEvent(QWheelEvent* event) {
    if (m_view->editor)
        FinishLabelEdit(true);
    QAbstractScrollArea::wheelEvent(event);
}

void TreeView::UpdateInfoTip(QPoint viewportPos, QPoint globalPos) {
    const HitInfo hit = m_view->layout.HitTest(viewportPos);
    if (!m_view->s.demoOption || !hit.node) {
        QToolTip::hideText();
        return;
    }
    const RowBoxes g = m_view->layout.Row(hit.node, m_model->Depth(hit.node), hit.row);
    const bool cutOff = g.label.left() < 0 || g.label.right() >= viewport()->width();
    if (!cutOff || hit.part == kHitButton || hit.part == kHitCheckBox) {
        QToolTip::hideText();
        return;
    }
    // The caption is shown as typed: escaped, so no markup in it is ever interpreted.
    const QString tip = QStringLiteral("<p style='white-space:pre'>%1</p>")
                            .arg(OneLineCaption(hit.node->TextView(), kMaxDrawnChars).toHtmlEscaped());
    QToolTip::showText(globalPos, tip, viewport(), g.label);
}

bool TreeView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        UpdateInfoTip(help->pos(), help->globalPos());
        return true;
    }
    case QEvent::Leave:
        m_view->controller.SetHot(nullptr);
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- Keys -------------------------------------------------------------------------------------

void TreeView::keyPressEvent(QKeyEvent* event) {
    const std::int16_t code = VirtualKey(event);
    if (code != 0) {
        std::int16_t keyCode = code;
        std::int16_t shift = ShiftCode(event->modifiers());
        if (!Raise([&] { emit KeyDown(keyCode, shift); }))
            return;
        if (keyCode == 0)
            return; // swallowed by the handler
    }
    bool typed = true;
    if (const std::int16_t c = CharCode(event)) {
        std::int16_t keyAscii = c;
        if (!Raise([&] { emit KeyPress(keyAscii); }))
            return;
        typed = keyAscii != 0;
    }
    if (!m_view->controller.Key(event->key(), event->text(), event->modifiers(), typed))
        event->ignore();
}

// --- Focus ------------------------------------------------------------------------------------

void TreeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // A pop-up menu leaves the focus where it was: nothing changed for the control.
    if (event->reason() == Qt::PopupFocusReason || m_view->focused)
        return;
    m_view->focused = true;
    NotifyTreeFocus(this, m_view->accessibility.get());
    Raise([&] { emit GotFocus(); });
}

void TreeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_view->controller.DropPress();
    // The label editor is part of the control: focus moving into it is no loss.
    if (m_view->editor && QApplication::focusWidget() == m_view->editor.data())
        return;
    if (!m_view->focused)
        return;
    m_view->focused = false;
    Raise([&] { emit LostFocus(); });
}

bool TreeView::event(QEvent* event) {
    return QAbstractScrollArea::event(event);
}

void TreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(event);
}

} // namespace ondo
