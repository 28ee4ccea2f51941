// The tree view's controller: gestures, the user's select, expand, collapse and check, keys,
// type-ahead, drag start and the label-edit timer. Every event goes out through the host; after one,
// nothing is touched when the host reports the view gone (callout.h).

#include "ondotreeview/treecontroller.h"

#include "ondotreeview/treelayout.h"
#include "ondotreeview/treemodel.h"
#include "ondotreeview/typeahead.h"

#include <QApplication>
#include <utility>
#include <vector>

namespace OndoTreeView {

namespace {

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
bool TypeAheadKey(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

bool Pressable(std::int32_t part) {
    return part != TreeView::HitButton && part != TreeView::HitCheckBox;
}

} // namespace

TreeController::TreeController(QObject* widget, TreeModel& model, const TreeLayout& layout,
                               ControllerHost& host)
    : m_model(model), m_layout(layout), m_host(host) {
    m_editTimer.setSingleShot(true);
    QObject::connect(&m_editTimer, &QTimer::timeout, widget, [this] {
        const Node node = std::exchange(m_editPending, Node());
        if (!node.isNull() && !node.isRemoved() && m_model.Current() == node.data_ptr() && m_host.HasFocus())
            static_cast<void>(m_host.StartLabelEdit(node.data_ptr())); // the timer's last step
    });
    m_model.AddListener(&m_watch);
}

void TreeController::Detach() {
    m_model.RemoveListener(&m_watch);
}

Alive TreeController::Raise(TreeEvent::Type type, const Node& node) {
    TreeEvent event(type, node);
    return m_host.Raise(event);
}

Alive TreeController::ContextMenuKey() {
    NodeData* sel = m_model.Current();
    if (!sel)
        return Alive::Yes;
    // The menu a handler opens for it belongs at the node's row, so that row must be on screen.
    m_host.ScrollToNode(sel);
    TreeEvent event(TreeEvent::Type::NodeRightClicked, Node(sel));
    event.byKeyboard = true;
    return m_host.Raise(event);
}

void TreeController::DropPress() {
    m_press = PressState{};
    ++m_gesture;
}

void TreeController::NoteModalInput() {
    if (m_press.active())
        DropPress();
}

void TreeController::DropRemoved() {
    if (m_press.node.isRemoved())
        DropPress();
    if (m_hot.isRemoved())
        m_hot = Node();
    if (m_editPending.isRemoved()) {
        m_editPending = Node();
        m_editTimer.stop();
    }
}

void TreeController::SetHot(NodeData* node) {
    if (m_hot.data_ptr() == node)
        return;
    const Node old = std::exchange(m_hot, Node(node));
    m_host.RepaintNode(old.data_ptr());
    m_host.RepaintNode(node);
}

// --- Selection and expansion by the user ------------------------------------------------------

Alive TreeController::SelectByUser(NodeData* data, bool singleExpand) {
    if (data && !Selectable(data))
        return Alive::Yes;
    NodeData* old = m_model.Current();
    if (!data || data == old) {
        if (data)
            m_host.ScrollToNode(data);
        return Alive::Yes;
    }
    const Node node(data);
    const Node previous(old);
    m_model.SetCurrent(data);
    m_host.ScrollToNode(data);
    if (!Raise(TreeEvent::Type::SelectedNodeChanged))
        return Alive::No;
    if (!m_options.singleExpand || !singleExpand || node.isRemoved())
        return Alive::Yes;
    // Single expand: the previous selection's branch collapses and the new selection expands (in
    // history style a click toggles instead).
    if (!previous.isNull() && !previous.isRemoved() && !CollapseBranchOf(previous, node))
        return Alive::No;
    if (!m_options.historyStyle && !node.isRemoved())
        return ExpandByUser(node.data_ptr());
    return Alive::Yes;
}

Alive TreeController::CollapseBranchOf(const Node& previous, const Node& node) {
    // Up to the first ancestor shared with the new selection.
    std::vector<Node> branch;
    for (NodeData* a = previous.data_ptr(); a && !a->Has(kIsRoot); a = a->parent)
        branch.emplace_back(a);
    for (const Node& a : branch) {
        bool shared = false;
        for (NodeData* b = node.data_ptr(); b && !b->Has(kIsRoot); b = b->parent)
            shared = shared || b == a.data_ptr();
        if (shared)
            break;
        if (!a.isRemoved() && a.data_ptr()->Has(kExpanded) && !CollapseByUser(a.data_ptr()))
            return Alive::No;
    }
    return Alive::Yes;
}

Alive TreeController::Fetch(const Node& node, bool& opens) {
    opens = false;
    NodeData* data = node.data_ptr();
    if (!data->Has(kOnDemand)) {
        opens = true;
        return Alive::Yes;
    }
    // The mark goes before the handler runs: a handler that adds nothing leaves a plain leaf, and
    // one whose children are still on their way marks the node again, which then opens empty.
    data->SetFlag(kOnDemand, false);
    // Under linked checks the children it loads take its state (treemodel.h).
    NodeData* const loadingBefore = m_model.SetLoadingChildren(data);
    if (!Raise(TreeEvent::Type::FetchChildren, node))
        return Alive::No;
    static_cast<void>(m_model.SetLoadingChildren(loadingBefore));
    if (node.isRemoved())
        return Alive::Yes;
    if (data->Expandable())
        opens = true;
    else
        m_model.NoteNodeChanged(data, TreeListener::NodeChange::Expandable);
    return Alive::Yes;
}

Alive TreeController::ExpandByCode(NodeData* data) {
    if (!data || data->Has(kExpanded))
        return Alive::Yes;
    const Node node(data);
    bool opens = false;
    if (!Fetch(node, opens))
        return Alive::No;
    if (opens)
        m_model.SetExpanded(data, true);
    return Alive::Yes;
}

Alive TreeController::ExpandByUser(NodeData* data, bool fetch) {
    if (!data || !data->Expandable() || data->Has(kExpanded) || (!fetch && !data->children))
        return Alive::Yes;
    const Node node(data);
    TreeEvent before(TreeEvent::Type::ExpandRequested, node);
    if (!m_host.Raise(before))
        return Alive::No;
    if (before.cancel || node.isRemoved())
        return Alive::Yes;
    if (fetch) {
        bool opens = false;
        if (!Fetch(node, opens))
            return Alive::No;
        if (!opens)
            return Alive::Yes;
    }
    if (m_options.historyStyle) {
        // Expanding by the user collapses the expanded siblings.
        std::vector<Node> siblings;
        // Only records can be expanded: a virtual branch's rows that are not nodes are passed over.
        if (NodeData* parent = data->parent)
            parent->children->ForEachRecord([&](NodeData* s) {
                if (s != data && s->Has(kExpanded))
                    siblings.emplace_back(s);
            });
        for (const Node& s : siblings)
            if (!s.isRemoved() && !CollapseByUser(s.data_ptr()))
                return Alive::No;
        if (node.isRemoved())
            return Alive::Yes;
    }
    m_model.SetExpanded(data, true);
    // Bring the new rows into view as far as they fit, keeping the node itself visible.
    const std::int32_t row = m_model.RowOf(data);
    if (row >= 0) {
        const std::int32_t last = row + data->Inner();
        const int visible = m_layout.VisibleRows();
        if (last >= m_layout.TopRow() + visible)
            m_host.SetTopRow(std::min(m_layout.TopShowing(row), last - visible + 1));
    }
    return Raise(TreeEvent::Type::Expanded, node);
}

Alive TreeController::CollapseByUser(NodeData* data) {
    if (!data || !data->Has(kExpanded))
        return Alive::Yes;
    const Node node(data);
    TreeEvent before(TreeEvent::Type::CollapseRequested, node);
    if (!m_host.Raise(before))
        return Alive::No;
    if (before.cancel || node.isRemoved())
        return Alive::Yes;
    auto holdsSelection = [&] {
        for (NodeData* a = m_model.Current() ? m_model.Current()->parent : nullptr; a; a = a->parent)
            if (a == data)
                return true;
        return false;
    };
    const bool hadSelection = holdsSelection();
    m_model.SetExpanded(data, false);
    if (!Raise(TreeEvent::Type::Collapsed, node))
        return Alive::No;
    // The selection would be hidden inside the collapsed branch: it moves to the collapsed node.
    if (hadSelection && !node.isRemoved() && !data->Has(kExpanded) && holdsSelection())
        return SelectByUser(data, false);
    return Alive::Yes;
}

Alive TreeController::ToggleByUser(NodeData* data) {
    if (!data)
        return Alive::Yes;
    if (data->Has(kExpanded) && data->ShowsButton())
        return CollapseByUser(data);
    return ExpandByUser(data);
}

Alive TreeController::ExpandAllByUser(NodeData* data) {
    std::vector<Node> work{Node(data)};
    while (!work.empty()) {
        Node n = std::move(work.back());
        work.pop_back();
        if (n.isRemoved() || !n.data_ptr()->children)
            continue;
        // Expanding all opens what is loaded and fetches nothing: it could read a whole file system.
        if (!ExpandByUser(n.data_ptr(), false))
            return Alive::No;
        if (n.isRemoved() || !n.data_ptr()->children)
            continue;
        // The loaded children: the rows of a virtual branch that are not nodes have none.
        const std::vector<NodeData*> kids = n.data_ptr()->children->RecordsInOrder();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            work.emplace_back(*it);
    }
    return Alive::Yes;
}

Alive TreeController::ToggleCheckByUser(NodeData* data) {
    if (!data || !m_options.checkBoxes || data->Has(kNoCheckBox) || data->Has(kDisabled))
        return Alive::Yes;
    const Node node(data);
    // Unchecked <-> Checked; a partly checked node becomes Checked. checkStateChanged() for each
    // change comes first; a handler that removes nodes there ends the toggle.
    const std::uint64_t removals = m_model.Removals();
    const Qt::CheckState next = m_model.CheckStateOf(data) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    Alive alive = Alive::Yes;
    static_cast<void>(m_model.SetCheckState(data, next, &alive));
    if (!alive)
        return Alive::No;
    if (m_model.Removals() != removals || node.isRemoved())
        return Alive::Yes;
    return Raise(TreeEvent::Type::NodeCheckToggled, node);
}

Alive TreeController::MoveSelection(int key, Qt::KeyboardModifiers modifiers) {
    NodeData* target = KeyTarget(key);
    if (!target)
        return Alive::Yes;
    return SelectsMany() ? KeyMoveMany(target, modifiers) : SelectByUser(target);
}

NodeData* TreeController::KeyTarget(int key) {
    const std::int32_t rows = m_model.RowCount();
    if (rows == 0)
        return nullptr;
    // A selection hidden in a collapsed branch navigates from its nearest shown ancestor.
    NodeData* anchor = m_model.Current();
    while (anchor && !anchor->Has(kIsRoot) && !m_model.IsShown(anchor))
        anchor = anchor->parent;
    const std::int32_t current = anchor && !anchor->Has(kIsRoot) ? m_model.RowOf(anchor) : -1;
    // A page is the rows below the pinned ancestors, less one that stays in view.
    const auto pinned = static_cast<std::int32_t>(m_layout.PinnedRows().size());
    const std::int32_t page = std::max(1, m_layout.VisibleRows() - pinned - 1);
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
        return nullptr;
    }
    target = std::clamp(target, 0, rows - 1);
    // Rows that take no selection are passed over, on in the direction of the move, else back.
    const int step = key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_End ? -1 : 1;
    for (const int dir : {step, -step}) {
        for (std::int32_t r = target; r >= 0 && r < rows; r += dir) {
            if (r == current)
                break;
            NodeData* n = m_model.NodeAtRow(r);
            if (n && Selectable(n))
                return n;
        }
    }
    return nullptr;
}

// --- Mouse ------------------------------------------------------------------------------------

Alive TreeController::BeginPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos,
                                 bool& goes) {
    goes = false;
    if (m_host.Editing() && !m_host.CommitLabelEdit())
        return Alive::No;
    m_editTimer.stop();
    m_editPending = Node();
    DropPress();
    const std::uint64_t gesture = m_gesture;
    m_press.button = button; // followed from here, so a modal loop inside mousePressed() drops it
    m_press.pos = pos;
    TreeEvent down = TreeEvent::Mouse(TreeEvent::Type::MousePressed, button, {}, modifiers, pos);
    if (!m_host.Raise(down))
        return Alive::No;
    if (m_gesture != gesture)
        return Alive::Yes;
    const HitInfo hit = m_layout.HitTest(pos);
    m_press.node = Node(hit.node);
    m_press.part = hit.part;
    m_press.pinned = hit.pinned;
    goes = true;
    return Alive::Yes;
}

Alive TreeController::Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos,
                            bool doubleClick) {
    bool goes = false;
    if (!BeginPress(button, modifiers, pos, goes))
        return Alive::No;
    if (!goes)
        return Alive::Yes;
    const Node node = m_press.node;
    const std::int32_t part = m_press.part;
    if (doubleClick) {
        // Followed, but the release raises no click. On a button or check box the second press acts
        // as a press.
        if (!node.isNull() && !Pressable(part))
            return part == TreeView::HitButton ? ToggleByUser(node.data_ptr())
                                               : ToggleCheckByUser(node.data_ptr());
        if (!node.isNull() && !Raise(TreeEvent::Type::NodeDoubleClicked, node))
            return Alive::No;
        if (!Raise(TreeEvent::Type::DoubleClicked))
            return Alive::No;
        // As Qt's item views: a double click activates, unless a single click does already.
        if (!node.isNull() && !node.isRemoved() && !m_host.ActivatesOnSingleClick() &&
            !Raise(TreeEvent::Type::Activated, node))
            return Alive::No;
        // The first click of the pair already toggled a node in history style.
        if (!node.isNull() && !node.isRemoved() && !m_options.historyStyle)
            return ToggleByUser(node.data_ptr());
        return Alive::Yes;
    }
    if (button != Qt::LeftButton)
        return Alive::Yes;
    m_press.clicks = true;
    if (node.isNull()) {
        // Below the rows: what the last command changed is kept, and in the modes that select a
        // node with a click, the release clears the selection unless the press sweeps first.
        ForgetCommand();
        const TreeView::SelectionMode mode = m_options.selectionMode;
        if ((mode == TreeView::ExtendedSelection || mode == TreeView::ContiguousSelection) &&
            !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
            m_press.onRelease = QItemSelectionModel::Clear;
        return Alive::Yes;
    }
    // A pinned ancestor's row: its own row comes into view first, where the pinned one was.
    if (m_press.pinned)
        m_host.ScrollToNode(node.data_ptr());
    if (part == TreeView::HitButton)
        return ToggleByUser(node.data_ptr());
    if (part == TreeView::HitCheckBox)
        return ToggleCheckByUser(node.data_ptr());
    const std::uint64_t gesture = m_gesture;
    const bool wasSelected = m_model.Current() == node.data_ptr();
    m_press.editOnRelease =
        wasSelected && SelectedAlone(node.data_ptr()) && m_options.labelEdit && part == TreeView::HitLabel;
    if (SelectsMany()) {
        if (!PressMany(node, modifiers))
            return Alive::No;
    } else if (!wasSelected && !SelectByUser(node.data_ptr())) {
        return Alive::No;
    }
    if (m_options.historyStyle && !node.isRemoved() && m_gesture == gesture)
        return ToggleByUser(node.data_ptr());
    return Alive::Yes;
}

Alive TreeController::Release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    const PressState press = std::exchange(m_press, PressState{});
    if (press.active() && press.button == button) {
        const HitInfo hit = m_layout.HitTest(pos);
        // A press on a pinned row scrolled the node's own row there: a release on the same row's
        // place is on the same node, wherever that row landed.
        const int rowH = std::max(1, m_layout.RowHeight());
        const bool samePlace = press.pinned && pos.y() >= 0 && pos.y() / rowH == press.pos.y() / rowH;
        const bool sameNode = !press.node.isNull() && !press.node.isRemoved() &&
                              (hit.node == press.node.data_ptr() || samePlace);
        if (press.button == Qt::LeftButton && press.clicks) {
            if (SelectsMany() && !ReleaseMany(press, hit.node, sameNode, modifiers))
                return Alive::No;
            if (sameNode && Pressable(press.part) && !press.node.isRemoved()) {
                const Node node = press.node;
                if (!Raise(TreeEvent::Type::NodeClicked, node))
                    return Alive::No;
                if (press.editOnRelease && !node.isRemoved() && m_model.Current() == node.data_ptr() &&
                    SelectedAlone(node.data_ptr())) {
                    // A second click on the selected caption edits it, unless it becomes a double click.
                    m_editPending = node;
                    m_editTimer.start(QApplication::doubleClickInterval());
                }
                if (!node.isRemoved() && m_host.ActivatesOnSingleClick() &&
                    !Raise(TreeEvent::Type::Activated, node))
                    return Alive::No;
            }
            if (QRect(QPoint(), m_layout.ViewportSize()).contains(pos) && !Raise(TreeEvent::Type::Clicked))
                return Alive::No;
        } else if (press.button == Qt::RightButton && sameNode) {
            if (!Raise(TreeEvent::Type::NodeRightClicked, press.node))
                return Alive::No;
        }
    }
    TreeEvent up = TreeEvent::Mouse(TreeEvent::Type::MouseReleased, button, {}, modifiers, pos);
    return m_host.Raise(up);
}

Alive TreeController::Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos) {
    // A release the control never saw (taken by a modal loop, or outside the window) ends the press.
    if (m_press.active() && !(buttons & m_press.button))
        DropPress();
    TreeEvent move = TreeEvent::Mouse(TreeEvent::Type::MouseMoved, Qt::NoButton, buttons, modifiers, pos);
    if (!m_host.Raise(move))
        return Alive::No;
    if (m_options.hotTracking)
        SetHot(m_layout.HitTest(pos).node);
    const PressState& press = m_press;
    // In the modes that select many, a press that moves sweeps the rows it passes, unless it is on
    // a node that may be dragged.
    if (SelectsMany() && press.active() && press.button == Qt::LeftButton && press.clicks &&
        Pressable(press.part) && !(m_options.dragNodes && !press.node.isNull())) {
        NodeData* over = m_layout.HitTest(pos).node;
        return over && Selectable(over) ? Sweep(over, modifiers) : Alive::Yes;
    }
    if (press.active() && press.button == Qt::LeftButton && press.clicks && !press.node.isNull() &&
        !press.node.isRemoved() && m_options.dragNodes && Pressable(press.part) &&
        (pos - press.pos).manhattanLength() >= QApplication::startDragDistance()) {
        // The press becomes a drag: no click follows its release.
        const Node node = press.node;
        const QPoint from = press.pos;
        DropPress();
        return m_host.StartDrag(node, from);
    }
    return Alive::Yes;
}

// --- Keys -------------------------------------------------------------------------------------

Alive TreeController::Key(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool typed,
                          bool& handled) {
    handled = true;
    NodeData* sel = m_model.Current();
    if (IsNavigationKey(key)) {
        // Moving through the rows ends a type-ahead prefix: the next character starts a new one.
        m_typeAhead.Reset();
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return MoveSelection(key, modifiers);
    }
    // Ctrl+A selects every shown row in the modes that select many.
    if (key == Qt::Key_A && SelectsMany() &&
        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            Qt::ControlModifier)
        return SelectAllByUser();
    // Left and Right move the current node to the parent or the first child as Up and Down move it.
    const auto moveTo = [&](NodeData* target) {
        return SelectsMany() ? KeyMoveMany(target, modifiers) : SelectByUser(target);
    };
    switch (key) {
    case Qt::Key_Left:
        if (!sel)
            return MoveSelection(Qt::Key_Home);
        if (sel->Has(kExpanded) && sel->ShowsButton())
            return CollapseByUser(sel);
        if (sel->parent && !sel->parent->Has(kIsRoot))
            return moveTo(sel->parent);
        return Alive::Yes;
    case Qt::Key_Right:
        if (!sel)
            return MoveSelection(Qt::Key_Home);
        if (sel->ShowsButton() && !sel->Has(kExpanded))
            return ExpandByUser(sel);
        if (m_model.FilterStands()) {
            // The first child the filter shows: the row right below.
            if (sel->Has(kExpanded) && sel->Inner() > 0)
                return moveTo(m_model.NextShown(sel));
            return Alive::Yes;
        }
        if (sel->ChildCount())
            return moveTo(m_model.ChildAt(sel, 0));
        return Alive::Yes;
    case Qt::Key_Plus:
        return typed && sel ? ExpandByUser(sel) : Alive::Yes;
    case Qt::Key_Minus:
        return typed && sel ? CollapseByUser(sel) : Alive::Yes;
    case Qt::Key_Asterisk:
        return typed && sel ? ExpandAllByUser(sel) : Alive::Yes;
    case Qt::Key_Space:
        if (!typed || !sel)
            return Alive::Yes;
        // Space toggles a check box in every mode; in the modes that select many, Ctrl+Space (and
        // Space on a node without a box) selects as Qt's item views do.
        if (SelectsMany() &&
            ((modifiers & Qt::ControlModifier) || !m_options.checkBoxes || sel->Has(kNoCheckBox)))
            return SpaceMany(modifiers);
        return ToggleCheckByUser(sel);
    case Qt::Key_F2:
        return sel && m_options.labelEdit ? m_host.StartLabelEdit(sel) : Alive::Yes;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Activates the selected node and, as in Qt's item views, goes on to the tree's parents (a
        // dialog's default button).
        handled = false;
        return sel ? Raise(TreeEvent::Type::Activated, Node(sel)) : Alive::Yes;
    case Qt::Key_Menu:
        return ContextMenuKey();
    case Qt::Key_F10:
        if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
            Qt::ShiftModifier) {
            handled = false;
            return Alive::Yes;
        }
        return ContextMenuKey();
    default:
        if (typed && TypeAheadKey(text, modifiers)) {
            if (NodeData* found = m_typeAhead.Type(m_model, text)) {
                // Over all nodes the node found may lie in a collapsed branch: it opens, as code
                // opens branches (no expand signals).
                if (m_typeAhead.AllNodes() && !m_model.IsShown(found))
                    m_model.ShowNode(found);
                return SelectsMany() ? TypeAheadMany(found) : SelectByUser(found);
            }
            return Alive::Yes;
        }
        handled = false;
        return Alive::Yes;
    }
}

} // namespace OndoTreeView
