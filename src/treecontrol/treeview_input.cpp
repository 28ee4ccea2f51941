// The tree view's input: mouse gestures, keys, focus, hot tracking and info tips, and the raising
// of events. The order of events per gesture is documented in treeview.cpp's header. Every event
// goes through Raise(), which gates it, runs it through platform::Dispatch, and afterwards drops
// the followed press when a handler's modal loop took input.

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

std::int16_t ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

std::int16_t ButtonsCode(Qt::MouseButtons b) {
    return static_cast<std::int16_t>((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                                     (b & Qt::MiddleButton ? 4 : 0));
}

std::int16_t ShiftCode(Qt::KeyboardModifiers m) {
    return static_cast<std::int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                                     (m & Qt::AltModifier ? 4 : 0));
}

float TwipsX(QPoint p) {
    return static_cast<float>(p.x() * platform::TwipsPerPixelX());
}
float TwipsY(QPoint p) {
    return static_cast<float>(p.y() * platform::TwipsPerPixelY());
}

// The Windows virtual-key code of a key (US layout for punctuation); 0 for a key without one.
std::int16_t VirtualKey(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<std::int16_t>(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<std::int16_t>(keypad ? 0x60 + (k - Qt::Key_0) : k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<std::int16_t>(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_Asterisk:
        return keypad ? 106 : '8';
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    // Shifted digits report their symbol; the key is the digit's.
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        return 0;
    }
}

// Whether a key types text for type-ahead search: printable characters without Ctrl, Alt or Meta.
// Space, "+", "-" and "*" never get here: they are the tree's own keys.
bool TypeAheadKey(const QKeyEvent* e) {
    if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (QChar c : e->text())
        if (!c.isPrint())
            return false;
    return true;
}

// The character code a key types (KeyAscii); 0 when it types none.
std::int16_t CharCode(const QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == 0x7f)
        return 0; // Delete types nothing
    return static_cast<std::int16_t>(c);
}

} // namespace

// --- Raising events ---------------------------------------------------------------------------

bool TreeView::EventsOn() const {
    return m_view && !m_view->destroying && !m_view->eventsSuppressed && platform::EventsAllowed(this);
}

void TreeView::DropPress() {
    m_view->press = PressState{};
    ++m_view->gesture;
}

// --- Selection and expansion by the user ------------------------------------------------------

void TreeView::SelectByUser(NodeData* data, bool singleExpand) {
    NodeData* old = m_model->Selected();
    if (!data || data == old) {
        if (data)
            ScrollToNode(data);
        return;
    }
    const Node node(data);
    const Node previous(old);
    m_model->SetSelected(data);
    ScrollToNode(data);
    if (!Raise([&] { emit SelectedNodeChanged(); }))
        return;
    if (!m_view->s.singleSel || !singleExpand || node.Removed())
        return;
    // Single expand: the previous selection's branch collapses up to the first ancestor shared with
    // the new selection, and the new selection expands (in history style a click toggles instead).
    if (!previous.IsNothing() && !previous.Removed()) {
        std::vector<Node> branch;
        for (NodeData* a = previous.Data(); a && !a->Has(kIsRoot); a = a->parent)
            branch.emplace_back(a);
        for (const Node& a : branch) {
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

bool TreeView::ExpandByUser(NodeData* data) {
    if (!data || !data->children || data->Has(kExpanded))
        return false;
    const Node node(data);
    bool cancel = false;
    if (!Raise([&] { emit BeforeExpand(node, cancel); }) || cancel || node.Removed())
        return false;
    if (m_view->s.historyStyle) {
        // Expanding by the user collapses the expanded siblings.
        std::vector<Node> siblings;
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
    m_model->SetExpanded(data, true);
    // Bring the new rows into view as far as they fit, keeping the node itself visible.
    const std::int32_t row = m_model->RowOf(data);
    if (row >= 0) {
        const std::int32_t last = row + data->inner;
        const int visible = VisibleRows();
        if (last >= m_view->topRow + visible)
            SetTopRow(std::min(row, last - visible + 1));
    }
    return Raise([&] { emit Expand(node); });
}

bool TreeView::CollapseByUser(NodeData* data) {
    if (!data || !data->Has(kExpanded))
        return false;
    const Node node(data);
    bool cancel = false;
    if (!Raise([&] { emit BeforeCollapse(node, cancel); }) || cancel || node.Removed())
        return false;
    auto holdsSelection = [&] {
        for (NodeData* a = m_model->Selected() ? m_model->Selected()->parent : nullptr; a; a = a->parent)
            if (a == data)
                return true;
        return false;
    };
    const bool hadSelection = holdsSelection();
    m_model->SetExpanded(data, false);
    if (!Raise([&] { emit Collapse(node); }))
        return false;
    // The selection would be hidden inside the collapsed branch: it moves to the collapsed node.
    if (hadSelection && !node.Removed() && !data->Has(kExpanded) && holdsSelection())
        SelectByUser(data, false);
    return true;
}

void TreeView::ToggleByUser(NodeData* data) {
    if (!data)
        return;
    if (data->Has(kExpanded) && data->children)
        CollapseByUser(data);
    else
        ExpandByUser(data);
}

void TreeView::ExpandAllByUser(NodeData* data) {
    std::vector<Node> work{Node(data)};
    while (!work.empty()) {
        Node n = std::move(work.back());
        work.pop_back();
        if (n.Removed() || !n.Data()->children)
            continue;
        ExpandByUser(n.Data());
        if (n.Removed() || !n.Data()->children)
            continue;
        const auto& kids = n.Data()->children->nodes;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            work.emplace_back(*it);
    }
}

void TreeView::ToggleCheckByUser(NodeData* data) {
    if (!data || !m_view->s.checkboxes || data->Has(kOptionB))
        return;
    const Node node(data);
    data->SetFlag(kChecked, !data->Has(kChecked));
    viewport()->update();
    m_model->NoteNodeChanged(data, TreeObserver::NodeChange::Checked);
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
    const std::int32_t current = anchor && !anchor->Has(kIsRoot) ? m_model->RowOf(anchor) : -1;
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
    target = std::clamp(target, 0, rows - 1);
    SelectByUser(m_model->NodeAtRow(target));
}

// --- Mouse ------------------------------------------------------------------------------------

void TreeView::mousePressEvent(QMouseEvent* event) {
    TreeViewState& v = *m_view;
    if (v.editor)
        FinishLabelEdit(true);
    v.editTimer.stop();
    v.editPending = Node();
    DropPress();
    const std::uint64_t gesture = v.gesture;
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    std::int16_t b = ButtonCode(button);
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    v.press.button = button; // followed from here, so a modal loop inside MouseDown drops it
    v.press.pos = pos;
    if (!Raise([&] { emit MouseDown(b, shift, x, y); }) || v.gesture != gesture)
        return;
    const HitInfo hit = HitTest(pos);
    v.press.node = Node(hit.node);
    v.press.part = hit.part;
    if (button != Qt::LeftButton)
        return;
    v.press.clicks = true;
    if (!hit.node)
        return;
    if (hit.part == kHitButton) {
        ToggleByUser(hit.node);
    } else if (hit.part == kHitCheckBox) {
        ToggleCheckByUser(hit.node);
    } else {
        const bool wasSelected = m_model->Selected() == hit.node;
        v.press.editOnRelease = wasSelected && v.s.labelEdit && hit.part == kHitLabel;
        const Node node(hit.node);
        if (!wasSelected)
            SelectByUser(hit.node);
        if (v.s.historyStyle && !node.Removed() && v.gesture == gesture)
            ToggleByUser(node.Data());
    }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    TreeViewState& v = *m_view;
    const PressState press = v.press;
    v.press = PressState{};
    const QPoint pos = event->position().toPoint();
    std::int16_t b = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    if (press.active() && press.button == event->button()) {
        const HitInfo hit = HitTest(pos);
        const bool sameNode =
            !press.node.IsNothing() && !press.node.Removed() && hit.node == press.node.Data();
        if (press.button == Qt::LeftButton && press.clicks) {
            if (sameNode && press.part != kHitButton && press.part != kHitCheckBox) {
                const Node node = press.node;
                if (!Raise([&] { emit NodeClick(node); }))
                    return;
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
    TreeViewState& v = *m_view;
    if (v.editor)
        FinishLabelEdit(true);
    v.editTimer.stop();
    v.editPending = Node();
    DropPress();
    const std::uint64_t gesture = v.gesture;
    const QPoint pos = event->position().toPoint();
    std::int16_t b = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    v.press.button = Qt::LeftButton; // followed, but the release raises no click
    v.press.pos = pos;
    if (!Raise([&] { emit MouseDown(b, shift, x, y); }) || v.gesture != gesture)
        return;
    const HitInfo hit = HitTest(pos);
    v.press.node = Node(hit.node);
    v.press.part = hit.part;
    if (hit.node && hit.part == kHitButton) {
        ToggleByUser(hit.node);
        return;
    }
    if (hit.node && hit.part == kHitCheckBox) {
        ToggleCheckByUser(hit.node);
        return;
    }
    const Node node(hit.node);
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
    std::int16_t b = ButtonsCode(event->buttons());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = TwipsX(pos);
    float y = TwipsY(pos);
    if (!Raise([&] { emit MouseMove(b, shift, x, y); }))
        return;
    if (v.s.historyStyle || v.s.demoOption)
        SetHot(HitTest(pos).node);
    const PressState& press = v.press;
    if (press.active() && press.button == Qt::LeftButton && press.clicks && !press.node.IsNothing() &&
        !press.node.Removed() && v.s.oleDropMode == 1 && press.part != kHitButton &&
        press.part != kHitCheckBox &&
        (pos - press.pos).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
}

void TreeView::wheelEvent(QWheelEvent* event) {
    if (m_view->editor)
        FinishLabelEdit(true);
    QAbstractScrollArea::wheelEvent(event);
}

void TreeView::SetHot(NodeData* node) {
    if (m_view->hot.Data() == node)
        return;
    m_view->hot = Node(node);
    viewport()->update();
}

void TreeView::UpdateInfoTip(QPoint viewportPos, QPoint globalPos) {
    const HitInfo hit = HitTest(viewportPos);
    if (!m_view->s.demoOption || !hit.node) {
        QToolTip::hideText();
        return;
    }
    const RowGeometry g = Geometry(hit.node, m_model->Depth(hit.node), hit.row);
    const bool cutOff = g.label.left() < 0 || g.label.right() >= viewport()->width();
    if (!cutOff || hit.part == kHitButton || hit.part == kHitCheckBox) {
        QToolTip::hideText();
        return;
    }
    // The caption is shown as typed: escaped, so no markup in it is ever interpreted.
    const QString tip =
        QStringLiteral("<p style='white-space:pre'>%1</p>").arg(DisplayText(hit.node).toHtmlEscaped());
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
    NodeData* sel = m_model->Selected();
    const int key = event->key();
    // Moving through the rows ends a type-ahead prefix: the next character starts a new one.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
        key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left || key == Qt::Key_Right)
        m_view->typeAhead.Reset();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        MoveSelection(key);
        return;
    case Qt::Key_Left:
        if (!sel)
            MoveSelection(Qt::Key_Home);
        else if (sel->Has(kExpanded) && sel->children)
            CollapseByUser(sel);
        else if (sel->parent && !sel->parent->Has(kIsRoot))
            SelectByUser(sel->parent);
        return;
    case Qt::Key_Right:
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
    m_view->focused = true;
    NotifyTreeFocus(this);
    Raise([&] { emit GotFocus(); });
}

void TreeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    if (event->reason() == Qt::PopupFocusReason)
        return;
    DropPress();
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
