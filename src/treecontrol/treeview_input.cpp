// The tree view's input: mouse gestures, keys, focus, hot tracking and info tips, and the raising
// of events. The order of events per gesture is documented in treeview.h. Every event
// goes through Raise(), which gates it, runs it through platform::Dispatch, and afterwards drops
// the followed press when a handler's modal loop took input.

#include "platform/controls/keycodes.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "treecontrol/treeaccessible.h"
#include "treecontrol/treemodel.h"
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

// Records in sawInput that a press, release, key or touch went by. The false result lets the event
// travel on to its target, so watching changes nothing about its delivery.
bool InputWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        sawInput = true;
        break;
    default:
        break;
    }
    return false;
}

namespace {

// Event coordinates are passed to handlers in twips. Where TwipsPerPixelX() gives 15, a pointer at
// pixel 10 is reported as 150.
float TwipsX(QPoint p) {
    return static_cast<float>(p.x() * platform::TwipsPerPixelX());
}
float TwipsY(QPoint p) {
    return static_cast<float>(p.y() * platform::TwipsPerPixelY());
}

// The keys that move through the rows: up and down, to either end, by pages, and left and right
// through the levels.
bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

// Whether a key types text for type-ahead search: printable characters without Ctrl, Alt or Meta.
// Space, "+", "-" and "*" never get here: they are the tree's own keys.
bool TypeAheadKey(const QKeyEvent* e) {
    // Keys such as a lone Shift carry no text and stop here. Shift itself is not among the refused
    // modifiers, so capital letters still search.
    if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Enter and Backspace do carry text, but it is a control character, so one unprintable
    // character is enough to refuse the key.
    for (QChar c : e->text())
        if (!c.isPrint())
            return false;
    return true;
}

} // namespace

// --- Raising events ---------------------------------------------------------------------------

bool TreeView::EventsOn() const {
    // m_view is tested first because the two flags are read through it.
    return m_view && !m_view->destroying && !m_view->eventsSuppressed && platform::EventsAllowed(this);
}

// Forgets the followed press and moves the gesture number on. Code that raised an event compares
// the number it saved with the current one, and so learns that its gesture ended while a handler
// ran.
void TreeView::DropPress() {
    m_view->press = PressState{};
    ++m_view->gesture;
}

// --- Selection and expansion by the user ------------------------------------------------------

void TreeView::SelectByUser(NodeData* data, bool singleExpand) {
    // Choosing the node that is already selected scrolls it into view but raises no event. A null
    // node leaves the selection as it is.
    NodeData* old = m_model->Selected();
    if (!data || data == old) {
        if (data)
            ScrollToNode(data);
        return;
    }
    // Both nodes are held through Node handles from here, because the handler of
    // SelectedNodeChanged may remove either one. Removed() has to be asked before the raw pointer
    // is used again.
    const Node node(data);
    const Node previous(old);
    // The model changes before the event, so a handler that reads the selection finds the new
    // node.
    m_model->SetSelected(data);
    ScrollToNode(data);
    if (!Raise([&] { emit SelectedNodeChanged(); }))
        return;
    // CollapseByUser passes false for singleExpand when it moves the selection out of a closing
    // branch. That keeps this block from expanding the node that was just collapsed.
    if (!m_view->s.singleSel || !singleExpand || node.Removed())
        return;
    // Single expand: the previous selection's branch collapses up to the first ancestor shared with
    // the new selection, and the new selection expands (in history style a click toggles instead).
    if (!previous.IsNothing() && !previous.Removed()) {
        // The ancestors are gathered before any collapse, since the collapse events can change the
        // tree. Example: going from C in A/B/C to D in A/D gathers C, B, A; C and B collapse if
        // expanded, then A is found to be shared and the loop ends.
        std::vector<Node> branch;
        for (NodeData* a = previous.Data(); a && !a->Has(kIsRoot); a = a->parent)
            branch.emplace_back(a);
        for (const Node& a : branch) {
            // The new node's ancestors are walked afresh for every candidate, as the previous
            // collapse ran handlers. Stopping at a shared ancestor also keeps the new selection
            // from being hidden by its own branch closing.
            bool shared = false;
            for (NodeData* b = node.Data(); b && !b->Has(kIsRoot); b = b->parent)
                shared = shared || b == a.Data();
            if (shared)
                break;
            if (!a.Removed() && a.Data()->Has(kExpanded))
                CollapseByUser(a.Data());
        }
    }
    if (!m_view->s.historyStyle && !node.Removed())
        ExpandByUser(node.Data());
}

// Asks through BeforeExpand, changes the model, scrolls, then reports through Expand. The result
// is false when there was nothing to expand, when a handler cancelled or removed the node, or when
// Raise fails.
bool TreeView::ExpandByUser(NodeData* data) {
    if (!data || !data->children || data->Has(kExpanded))
        return false;
    const Node node(data);
    bool cancel = false;
    // The handler receives cancel by reference. Raise is tested first, so a failed raise ends the
    // method before anything else is looked at.
    if (!Raise([&] { emit BeforeExpand(node, cancel); }) || cancel || node.Removed())
        return false;
    if (m_view->s.historyStyle) {
        // Expanding by the user collapses the expanded siblings.
        std::vector<Node> siblings;
        // The expanded siblings are copied into handles first, because each collapse raises events
        // that could alter parent->children while it is being walked.
        if (NodeData* parent = data->parent)
            for (NodeData* s : parent->children->nodes)
                if (s != data && s->Has(kExpanded))
                    siblings.emplace_back(s);
        for (const Node& s : siblings)
            if (!s.Removed())
                CollapseByUser(s.Data());
        if (node.Removed())
            return false;
    }
    // The raw pointer is used again only after the Removed() checks that follow the events above.
    m_model->SetExpanded(data, true);
    // Bring the new rows into view as far as they fit, keeping the node itself visible.
    const std::int32_t row = m_model->RowOf(data);
    if (row >= 0) {
        // Example: with the node on row 5, inner 3, top row 0 and 6 visible rows, last is 8 and
        // the new top is min(5, 3) = 3, which shows rows 3 to 8. With inner 10 the new top is
        // min(5, 10) = 5, so the node stays visible as the first row.
        const std::int32_t last = row + data->inner;
        const int visible = VisibleRows();
        if (last >= m_view->layout.TopRow() + visible)
            SetTopRow(std::min(row, last - visible + 1));
    }
    return Raise([&] { emit Expand(node); });
}

// Mirrors ExpandByUser, with the extra duty of rescuing a selection that lies inside the branch.
bool TreeView::CollapseByUser(NodeData* data) {
    if (!data || !data->Has(kExpanded))
        return false;
    const Node node(data);
    bool cancel = false;
    if (!Raise([&] { emit BeforeCollapse(node, cancel); }) || cancel || node.Removed())
        return false;
    // The walk starts at the selection's parent, so a selection on the collapsing node itself does
    // not count: it stays visible and need not move.
    auto holdsSelection = [&] {
        for (NodeData* a = m_model->Selected() ? m_model->Selected()->parent : nullptr; a; a = a->parent)
            if (a == data)
                return true;
        return false;
    };
    // Taken before the collapse and asked again after the event, because the handler may have
    // moved the selection, removed the node or expanded it again. In those cases the selection is
    // left alone.
    const bool hadSelection = holdsSelection();
    m_model->SetExpanded(data, false);
    if (!Raise([&] { emit Collapse(node); }))
        return false;
    // The selection would be hidden inside the collapsed branch: it moves to the collapsed node.
    if (hadSelection && !node.Removed() && !data->Has(kExpanded) && holdsSelection())
        SelectByUser(data, false);
    return true;
}

// A node flagged as expanded but without children goes to ExpandByUser, which refuses it, so
// nothing happens and no event is raised.
void TreeView::ToggleByUser(NodeData* data) {
    if (!data)
        return;
    if (data->Has(kExpanded) && data->children)
        CollapseByUser(data);
    else
        ExpandByUser(data);
}

void TreeView::ExpandAllByUser(NodeData* data) {
    // An explicit stack of handles replaces recursion, so a deep tree does not use up the call
    // stack and nodes removed by handlers are skipped when their turn comes.
    std::vector<Node> work{Node(data)};
    while (!work.empty()) {
        Node n = std::move(work.back());
        work.pop_back();
        if (n.Removed() || !n.Data()->children)
            continue;
        // An already expanded node is refused here without an event, yet its children are still
        // visited below.
        ExpandByUser(n.Data());
        if (n.Removed() || !n.Data()->children)
            continue;
        const auto& kids = n.Data()->children->nodes;
        // Children are pushed last to first, so the first child is popped next and nodes expand in
        // display order: 1, 2, 3 is pushed as 3, 2, 1.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            work.emplace_back(*it);
    }
}

void TreeView::ToggleCheckByUser(NodeData* data) {
    // Nodes with kOptionB have no check box drawn for them, and the space key is refused for them
    // here as well.
    if (!data || !m_view->s.checkboxes || data->Has(kOptionB))
        return;
    const Node node(data);
    // The new state is stored before NodeCheck is raised, so the handler reads the state after the
    // toggle.
    m_model->SetChecked(data, !data->Has(kChecked));
    Raise([&] { emit NodeCheck(node); });
}

void TreeView::MoveSelection(int key) {
    const std::int32_t rows = m_model->RowCount();
    if (rows == 0)
        return;
    // A selection hidden in a collapsed branch navigates from its nearest shown ancestor.
    NodeData* anchor = m_model->Selected();
    while (anchor && !anchor->Has(kIsRoot) && !m_model->IsShown(anchor))
        anchor = anchor->parent;
    // -1 stands for no shown starting row; the arrow and page keys then go to row 0.
    const std::int32_t current = anchor && !anchor->Has(kIsRoot) ? m_model->RowOf(anchor) : -1;
    // A page is one row less than the view, so one row stays in sight as context: 10 visible rows
    // move by 9. The lower limit of 1 keeps the key working in a very low view.
    const std::int32_t page = std::max(1, VisibleRows() - 1);
    std::int32_t target = 0;
    switch (key) {
    case Qt::Key_Up:
        target = current < 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = current < 0 ? 0 : current + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = rows - 1;
        break;
    case Qt::Key_PageUp:
        target = current < 0 ? 0 : current - page;
        break;
    case Qt::Key_PageDown:
        target = current < 0 ? 0 : current + page;
        break;
    default:
        return;
    }
    // Overshooting is settled here rather than per key. With 20 rows, Page Down from row 15 by 9
    // gives 24 and lands on row 19; Up from row 0 gives -1 and stays on 0.
    target = std::clamp(target, 0, rows - 1);
    SelectByUser(m_model->NodeAtRow(target));
}

// --- Mouse ------------------------------------------------------------------------------------

bool TreeView::BeginPress(QMouseEvent* event) {
    // Common start of single and double presses. An open label edit is finished and a waiting one
    // is cancelled before MouseDown, so a double click on a selected caption does not end up in
    // the editor.
    TreeViewState& v = *m_view;
    if (v.editor)
        FinishLabelEdit(true);
    v.editTimer.stop();
    v.editPending = Node();
    DropPress();
    // Read after DropPress has moved the number on, so a later difference means that this very
    // press was dropped while the handler ran.
    const std::uint64_t gesture = v.gesture;
    const QPoint pos = event->position().toPoint();
    std::int16_t b = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    v.press.button = event->button(); // followed from here, so a modal loop inside MouseDown drops it
    v.press.pos = pos;
    if (!Raise([&] { emit MouseDown(b, shift, x, y); }) || v.gesture != gesture)
        return false;
    // The hit test waits until MouseDown has returned, because the handler may have scrolled the
    // view or changed the rows.
    const HitInfo hit = v.layout.HitTest(pos);
    v.press.node = Node(hit.node);
    v.press.part = hit.part;
    return true;
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    if (!BeginPress(event))
        return;
    TreeViewState& v = *m_view;
    const std::uint64_t gesture = v.gesture;
    NodeData* node = v.press.node.Data();
    const std::int32_t part = v.press.part;
    // Other buttons leave press.clicks false. The release can still raise NodeRightClick for the
    // right button, but no Click.
    if (event->button() != Qt::LeftButton)
        return;
    // Set before the node test, so a press on the empty area below the rows still leads to Click
    // on release.
    v.press.clicks = true;
    if (!node)
        return;
    if (part == kHitButton) {
        ToggleByUser(node);
    } else if (part == kHitCheckBox) {
        ToggleCheckByUser(node);
    } else {
        const bool wasSelected = m_model->Selected() == node;
        // Editing needs a node that was selected before this press: the click that selects a
        // caption does not also open it for editing.
        v.press.editOnRelease = wasSelected && v.s.labelEdit && part == kHitLabel;
        const Node held(node);
        if (!wasSelected)
            SelectByUser(node);
        // SelectByUser ran handlers, so both the node and the gesture are checked again; a dropped
        // press must not go on to toggle the node.
        if (v.s.historyStyle && !held.Removed() && v.gesture == gesture)
            ToggleByUser(held.Data());
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    TreeViewState& v = *m_view;
    // The press is copied and cleared before any event is raised, so handlers and the modal loops
    // they run find no press in progress.
    const PressState press = v.press;
    v.press = PressState{};
    const QPoint pos = event->position().toPoint();
    std::int16_t b = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    if (press.active() && press.button == event->button()) {
        const HitInfo hit = m_view->layout.HitTest(pos);
        // A click belongs to a node when press and release hit the same one; sliding from one row
        // to another raises no NodeClick.
        const bool sameNode =
            !press.node.IsNothing() && !press.node.Removed() && hit.node == press.node.Data();
        if (press.button == Qt::LeftButton && press.clicks) {
            if (sameNode && press.part != kHitButton && press.part != kHitCheckBox) {
                // The order is NodeClick, Click, MouseUp. Presses on the expand button or check
                // box skip NodeClick but still get Click.
                const Node node = press.node;
                if (!Raise([&] { emit NodeClick(node); }))
                    return;
                // The NodeClick handler may have changed the selection, so it is compared once
                // more before the edit timer starts.
                if (press.editOnRelease && !node.Removed() && m_model->Selected() == node.Data()) {
                    // A second click on the selected caption edits it, unless it becomes a double click.
                    v.editPending = node;
                    v.editTimer.start(QApplication::doubleClickInterval());
                }
            }
            if (viewport()->rect().contains(pos) && !Raise([&] { emit Click(); }))
                return;
        } else if (press.button == Qt::RightButton && sameNode) {
            const Node node = press.node;
            if (!Raise([&] { emit NodeRightClick(node); }))
                return;
        }
    }
    Raise([&] { emit MouseUp(b, shift, x, y); });
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // Followed, but the release raises no click.
    if (!BeginPress(event))
        return;
    // Copied out of the press, since the events below can reset m_view->press.
    const Node node = m_view->press.node;
    const std::int32_t part = m_view->press.part;
    if (!node.IsNothing() && part == kHitButton) {
        // The first press of the pair has already toggled the node. Toggling again here makes two
        // quick clicks on the button count as two, without NodeDblClick or DblClick.
        ToggleByUser(node.Data());
        return;
    }
    if (!node.IsNothing() && part == kHitCheckBox) {
        ToggleCheckByUser(node.Data());
        return;
    }
    if (!node.IsNothing() && !Raise([&] { emit NodeDblClick(node); }))
        return;
    if (!Raise([&] { emit DblClick(); }))
        return;
    // The first click of the pair already toggled a node in history style.
    if (!node.IsNothing() && !node.Removed() && !m_view->s.historyStyle)
        ToggleByUser(node.Data());
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    TreeViewState& v = *m_view;
    const QPoint pos = event->position().toPoint();
    // A release the control never saw (taken by a modal loop, or outside the window) ends the press.
    if (v.press.active() && !(event->buttons() & v.press.button))
        DropPress();
    // A move reports the buttons held down, while a press or release reports the one button that
    // changed.
    std::int16_t b = ButtonsCode(event->buttons());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    if (!Raise([&] { emit MouseMove(b, shift, x, y); }))
        return;
    if (v.s.historyStyle || v.s.demoOption)
        SetHot(m_view->layout.HitTest(pos).node);
    // Read after MouseMove was raised, so a press dropped during the handler does not start a
    // drag. The distance adds both axes: 6 pixels across and 4 down count as 10.
    const PressState& press = v.press;
    if (press.active() && press.button == Qt::LeftButton && press.clicks && !press.node.IsNothing() &&
        !press.node.Removed() && v.s.oleDropMode == 1 && press.part != kHitButton &&
        press.part != kHitCheckBox &&
        (pos - press.pos).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
}

void TreeView::wheelEvent(QWheelEvent* event) {
    // The edit ends before the scrolling, which would move the row away from under its editor.
    if (m_view->editor)
        FinishLabelEdit(true);
    QAbstractScrollArea::wheelEvent(event);
}

void TreeView::SetHot(NodeData* node) {
    // Mouse moves within one row end here, so the viewport is repainted only when the hot node
    // changes.
    if (m_view->hot.Data() == node)
        return;
    m_view->hot = Node(node);
    viewport()->update();
}

void TreeView::UpdateInfoTip(QPoint viewportPos, QPoint globalPos) {
    const HitInfo hit = m_view->layout.HitTest(viewportPos);
    if (!m_view->s.demoOption || !hit.node) {
        QToolTip::hideText();
        return;
    }
    const RowBoxes g = m_view->layout.Row(hit.node, m_model->Depth(hit.node), hit.row);
    // QRect::right() is the last pixel inside the box. In a viewport 200 wide, a label ending at
    // 199 fits and one ending at 200 is cut off.
    const bool cutOff = g.label.left() < 0 || g.label.right() >= viewport()->width();
    if (!cutOff || hit.part == kHitButton || hit.part == kHitCheckBox) {
        QToolTip::hideText();
        return;
    }
    // The caption is shown as typed: escaped, so no markup in it is ever interpreted.
    const QString tip = QStringLiteral("<p style='white-space:pre'>%1</p>")
                            .arg(OneLineCaption(hit.node->TextView(), kMaxDrawnChars).toHtmlEscaped());
    // The label box is given as the tip's area, so Qt hides the tip once the pointer leaves the
    // caption.
    QToolTip::showText(globalPos, tip, viewport(), g.label);
}

bool TreeView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        // Handled completely here; returning true keeps the base class from showing a tip of its
        // own.
        auto* help = static_cast<QHelpEvent*>(event);
        UpdateInfoTip(help->pos(), help->globalPos());
        return true;
    }
    case QEvent::Leave:
        SetHot(nullptr);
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
        // A handler acts on the key by setting the code to zero. Any other value lets the key go
        // on, and the steps below still read event->key().
        if (keyCode == 0)
            return; // swallowed by the handler
    }
    bool typed = true;
    if (const std::int16_t c = CharCode(event)) {
        std::int16_t keyAscii = c;
        if (!Raise([&] { emit KeyPress(keyAscii); }))
            return;
        // A character set to zero by the handler blocks the plus, minus, asterisk, space and
        // type-ahead actions below, but not the arrows or F2.
        typed = keyAscii != 0;
    }
    // Fetched after both events, since their handlers may change the selection.
    NodeData* sel = m_model->Selected();
    const int key = event->key();
    if (IsNavigationKey(key)) {
        // Moving through the rows ends a type-ahead prefix: the next character starts a new one.
        m_view->typeAhead.Reset();
        if (key != Qt::Key_Left && key != Qt::Key_Right) {
            MoveSelection(key);
            return;
        }
    }
    switch (key) {
    case Qt::Key_Left:
        // Left closes an expanded node first and goes to the parent on the next press. A top-level
        // node has the hidden root as parent and stays put.
        if (!sel)
            MoveSelection(Qt::Key_Home);
        else if (sel->Has(kExpanded) && sel->children)
            CollapseByUser(sel);
        else if (sel->parent && !sel->parent->Has(kIsRoot))
            SelectByUser(sel->parent);
        return;
    case Qt::Key_Right:
        // Right opens a collapsed node first and enters its first child on the next press; on a
        // node without children it does nothing.
        if (!sel)
            MoveSelection(Qt::Key_Home);
        else if (sel->children && !sel->Has(kExpanded))
            ExpandByUser(sel);
        else if (sel->children)
            SelectByUser(sel->children->nodes.front());
        return;
    case Qt::Key_Plus:
        if (typed && sel)
            ExpandByUser(sel);
        return;
    case Qt::Key_Minus:
        if (typed && sel)
            CollapseByUser(sel);
        return;
    case Qt::Key_Asterisk:
        if (typed && sel)
            ExpandAllByUser(sel);
        return;
    case Qt::Key_Space:
        if (typed && sel)
            ToggleCheckByUser(sel);
        return;
    case Qt::Key_F2:
        if (sel && m_view->s.labelEdit)
            StartLabelEdit(sel);
        return;
    default:
        if (typed && TypeAheadKey(event)) {
            if (NodeData* found = m_view->typeAhead.Type(*m_model, event->text()))
                SelectByUser(found);
            return;
        }
        // Passes a key the tree has no use for on to the parent widget.
        event->ignore();
        return;
    }
}

// --- Focus ------------------------------------------------------------------------------------

void TreeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // A pop-up menu leaves the focus where it was: nothing changed for the control.
    if (event->reason() == Qt::PopupFocusReason || m_view->focused)
        return;
    // Set before the event is raised, so a nested focus change inside the handler sees the current
    // state.
    m_view->focused = true;
    NotifyTreeFocus(this);
    Raise([&] { emit GotFocus(); });
}

void TreeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Without focus the press can no longer be followed to a reliable end. A pop-up menu returned
    // above, so it leaves the press alone.
    DropPress();
    // The label editor is part of the control: focus moving into it is no loss.
    if (m_view->editor && QApplication::focusWidget() == m_view->editor.data())
        return;
    if (!m_view->focused)
        return;
    // Focus moving into the label editor returned earlier with the flag still true, so coming back
    // raises no GotFocus. The two events thus stay paired.
    m_view->focused = false;
    Raise([&] { emit LostFocus(); });
}

bool TreeView::event(QEvent* event) {
    return QAbstractScrollArea::event(event);
}

void TreeView::changeEvent(QEvent* event) {
    // Colours are resolved from the palette while painting, so a repaint is enough to pick up the
    // new ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(event);
}

} // namespace ondo
