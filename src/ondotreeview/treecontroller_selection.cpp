// The controller's gestures in the modes that select many nodes (MultiSelection,
// ExtendedSelection, ContiguousSelection, NoSelection): each press, sweep, key and type-ahead
// becomes one of Qt's selection commands, worked out as Qt's item views work it out, and applied to
// the store's selection. The current node then moves through SelectByUser(), which raises
// selectedNodeChanged() and does what single expand does; Report() raises the rest.
//
// Qt's selection model keeps the selection as what earlier commands committed plus what the last
// command changed; a command with the Current flag (Shift, and a sweep) replaces the last
// command's change instead of adding to it. Shift+click after Ctrl+click thus keeps the nodes the
// earlier clicks committed and moves only the range. The controller keeps what the last command
// changed (LastCommand) and undoes it for a Current command; changes made elsewhere (code, rows
// inserted or removed) commit it, since their positions no longer hold.

#include "ondotreeview/treecontroller.h"

#include "ondotreeview/treemodel.h"

#include <algorithm>

namespace OndoTreeView {

namespace {

using Command = QItemSelectionModel::SelectionFlags;
using Flag = QItemSelectionModel::SelectionFlag;

// The user's input a command is worked out for.
enum class Input {
    Press,  // a left press on a node
    Sweep,  // the pointer moved over a row with the left button held
    Key,    // a navigation key moved the current node
    Space,  // Space or Ctrl+Space on the current node
    Search, // type-ahead found a node
};

// ExtendedSelection: a click selects alone, Ctrl toggles, Shift selects from the anchor.
Command ExtendedCommand(Input input, Qt::KeyboardModifiers modifiers, bool onSelected) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (input) {
    case Input::Press:
        // A press on a selected node keeps the selection for a drag; the release selects it alone.
        if (!shift && !ctrl && onSelected)
            return Flag::NoUpdate;
        break;
    case Input::Sweep:
        if (ctrl)
            return Flag::Toggle | Flag::Current;
        break;
    case Input::Key:
        // Ctrl moves the current node alone.
        if (ctrl)
            return Flag::NoUpdate;
        break;
    case Input::Space:
        return ctrl ? Command(Flag::Toggle) : Command(Flag::Select);
    case Input::Search:
        return Flag::ClearAndSelect;
    }
    if (shift)
        return Flag::SelectCurrent;
    if (ctrl)
        return Flag::Toggle;
    if (input == Input::Sweep)
        return Flag::Clear | Flag::SelectCurrent;
    return Flag::ClearAndSelect;
}

// ContiguousSelection: ExtendedSelection's commands, each turned into one that keeps a single
// range: what would toggle or add extends from the anchor instead.
Command ContiguousCommand(Input input, Qt::KeyboardModifiers modifiers, bool onSelected) {
    const Command command = ExtendedCommand(input, modifiers, onSelected);
    const Command kind =
        command & (Flag::Clear | Flag::Select | Flag::Deselect | Flag::Toggle | Flag::Current);
    if (kind == Command(Flag::Clear) || kind == Command(Flag::ClearAndSelect) ||
        kind == Command(Flag::SelectCurrent))
        return command;
    if (kind == Command(Flag::NoUpdate))
        return input == Input::Press ? command : Command(Flag::ClearAndSelect);
    return Flag::SelectCurrent;
}

// MultiSelection: a click and Space toggle, keys move the current node alone, a sweep toggles the
// rows it passes.
Command MultiCommand(Input input, bool onSelected, bool dragNodes) {
    switch (input) {
    case Input::Press:
        // A press on a selected node that may be dragged deselects it on the release.
        return onSelected && dragNodes ? Command(Flag::NoUpdate) : Command(Flag::Toggle);
    case Input::Sweep:
        return Flag::Toggle | Flag::Current;
    case Input::Key:
        return Flag::NoUpdate;
    case Input::Space:
    case Input::Search:
        return Flag::Toggle;
    }
    return Flag::NoUpdate;
}

Command CommandFor(TreeView::SelectionMode mode, Input input, Qt::KeyboardModifiers modifiers,
                   bool onSelected, bool dragNodes) {
    switch (mode) {
    case TreeView::ExtendedSelection:
        return ExtendedCommand(input, modifiers, onSelected);
    case TreeView::ContiguousSelection:
        return ContiguousCommand(input, modifiers, onSelected);
    case TreeView::MultiSelection:
        return MultiCommand(input, onSelected, dragNodes);
    case TreeView::NoSelection:
    case TreeView::SingleSelection:
        break;
    }
    return Flag::NoUpdate;
}

// Splits `span` into the runs already selected and those not, appending them to `covered` and
// `uncovered` (either may be null).
void Split(const SelectionSet& selection, const SelectionSet::Span& span, SelectionSet::Spans* covered,
           SelectionSet::Spans* uncovered) {
    const ChildList* list = span.parent ? span.parent->children.get() : nullptr;
    if (!list)
        return;
    const std::int32_t first = std::max(0, span.first);
    const std::int32_t last = std::min(span.last, list->Count() - 1);
    if (first > last)
        return;
    std::int32_t at = first;
    if (const SelectionSet::Runs* runs = selection.RunsOf(span.parent)) {
        auto it = runs->upper_bound(first);
        if (it != runs->begin() && std::prev(it)->second >= first)
            --it;
        for (; it != runs->end() && it->first <= last; ++it) {
            if (it->first > at && uncovered)
                uncovered->push_back({span.parent, at, it->first - 1});
            if (covered)
                covered->push_back({span.parent, std::max(it->first, at), std::min(it->second, last)});
            at = it->second + 1;
        }
    }
    if (at <= last && uncovered)
        uncovered->push_back({span.parent, at, last});
}

} // namespace

void TreeController::Apply(const SelectionSet::Spans& spans, Command command) {
    if (command == Command(Flag::NoUpdate))
        return;
    const bool applying = std::exchange(m_applying, true);
    const LastCommand last = std::exchange(m_lastCommand, LastCommand{});
    if ((command & Flag::Current) && last.known) {
        m_model.SelectSpans(last.selected, TreeModel::SelectOp::Deselect);
        m_model.SelectSpans(last.deselected, TreeModel::SelectOp::Select);
    }
    if (command & Flag::Clear)
        m_model.ClearSelection();
    LastCommand now;
    now.known = true;
    const SelectionSet& selection = m_model.Selection();
    for (const SelectionSet::Span& s : spans) {
        if (command & Flag::Toggle)
            Split(selection, s, &now.deselected, &now.selected);
        else if (command & Flag::Select)
            Split(selection, s, nullptr, &now.selected);
        else if (command & Flag::Deselect)
            Split(selection, s, &now.deselected, nullptr);
    }
    // Deselecting the runs that were selected and selecting those that were not is the command
    // (the spans never overlap); kept as such, a later Current command undoes exactly this.
    m_model.SelectSpans(now.deselected, TreeModel::SelectOp::Deselect);
    m_model.SelectSpans(now.selected, TreeModel::SelectOp::Select);
    m_lastCommand = std::move(now);
    m_applying = applying;
}

SelectionSet::Spans TreeController::RangeTo(NodeData* node, NodeData* fallback) {
    NodeData* from = m_model.Anchor();
    if (!from)
        from = fallback ? fallback : node;
    // An anchor hidden in a collapsed branch counts from its nearest shown ancestor.
    while (from && !from->Has(kIsRoot) && !m_model.IsShown(from))
        from = from->parent;
    const std::int32_t to = m_model.RowOf(node);
    const std::int32_t start = from && !from->Has(kIsRoot) ? m_model.RowOf(from) : -1;
    if (to < 0)
        return {};
    return m_model.SpansOfRows(start < 0 ? to : start, to);
}

Alive TreeController::PressMany(const Node& node, Qt::KeyboardModifiers modifiers) {
    NodeData* data = node.data_ptr();
    if (!Selectable(data))
        return Alive::Yes;
    const TreeView::SelectionMode mode = m_options.selectionMode;
    const bool selected = m_model.IsSelected(data);
    Command command = CommandFor(mode, Input::Press, modifiers, selected, m_options.dragNodes);
    if (command == Command(Flag::NoUpdate) && selected) {
        // The press keeps the selection, so that a drag takes it all; its release finishes.
        if (mode == TreeView::MultiSelection)
            m_press.onRelease = Flag::Toggle;
        else if (mode != TreeView::NoSelection)
            m_press.onRelease = Flag::ClearAndSelect;
    }
    // A toggling press selects or deselects, and a sweep from it does the same to the rows it passes.
    if (command & Flag::Toggle) {
        m_press.sweepFlag = selected ? Flag::Deselect : Flag::Select;
        command = (command & ~Command(Flag::Toggle)) | m_press.sweepFlag;
    }
    NodeData* previous = m_model.Current();
    SelectionSet::Spans spans;
    if (command & Flag::Current) {
        if (!m_model.Anchor())
            m_model.SetAnchor(previous ? previous : data);
        spans = RangeTo(data, previous);
        m_press.sweepsFromAnchor = true;
    } else {
        m_model.SetAnchor(data);
        spans.push_back(m_model.SpanOf(data));
    }
    Apply(spans, command);
    if (!SelectByUser(data))
        return Alive::No;
    return Report();
}

Alive TreeController::ReleaseMany(const PressState& press, NodeData* over, bool sameNode,
                                  Qt::KeyboardModifiers modifiers) {
    if (press.sweeps || press.onRelease == Command(Flag::NoUpdate))
        return Alive::Yes;
    if (press.onRelease == Command(Flag::Toggle)) {
        // MultiSelection: the press on a selected node left it for a drag that did not come.
        if (!sameNode)
            return Alive::Yes;
        Apply({m_model.SpanOf(press.node.data_ptr())}, Flag::Toggle);
        return Report();
    }
    // ExtendedSelection and ContiguousSelection, released without Shift or Ctrl: the pressed
    // node alone, or after a press below the rows released there too, nothing.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return Alive::Yes;
    if (press.node.isNull()) {
        if (over)
            return Alive::Yes;
        Apply({}, Flag::Clear);
    } else if (sameNode && m_model.IsSelected(press.node.data_ptr())) {
        Apply({m_model.SpanOf(press.node.data_ptr())}, Flag::ClearAndSelect);
    } else {
        return Alive::Yes;
    }
    return Report();
}

Alive TreeController::Sweep(NodeData* node, Qt::KeyboardModifiers modifiers) {
    const std::int32_t row = m_model.RowOf(node);
    if (row < 0 || row == m_press.sweptTo)
        return Alive::Yes;
    // From the pressed row, or from the last row when the press was below the rows.
    std::int32_t from = m_model.RowCount() - 1;
    if (!m_press.node.isNull()) {
        if (m_press.node.isRemoved() || !m_model.IsShown(m_press.node.data_ptr()))
            return Alive::Yes;
        from = m_model.RowOf(m_press.node.data_ptr());
    }
    Command command =
        CommandFor(m_options.selectionMode, Input::Sweep, modifiers, false, m_options.dragNodes);
    if ((command & Flag::Toggle) && m_press.sweepFlag != Command(Flag::NoUpdate))
        command = (command & ~Command(Flag::Toggle)) | m_press.sweepFlag;
    m_press.sweeps = true;
    m_press.sweptTo = row;
    Apply(m_press.sweepsFromAnchor ? RangeTo(node, nullptr) : m_model.SpansOfRows(from, row), command);
    // The row under the pointer becomes current; single expand would move the rows under it.
    const std::uint64_t gesture = m_gesture;
    if (!SelectByUser(node, false))
        return Alive::No;
    if (m_gesture != gesture)
        return Alive::Yes;
    return Report();
}

Alive TreeController::KeyMoveMany(NodeData* target, Qt::KeyboardModifiers modifiers) {
    if (!target || !Selectable(target))
        return Alive::Yes;
    const Command command =
        CommandFor(m_options.selectionMode, Input::Key, modifiers, false, m_options.dragNodes);
    NodeData* previous = m_model.Current();
    SelectionSet::Spans spans;
    if (command & Flag::Current) {
        if (!m_model.Anchor())
            m_model.SetAnchor(previous ? previous : target);
        spans = RangeTo(target, previous);
    } else {
        // A move that does not extend starts the next range where it lands.
        m_model.SetAnchor(target);
        spans.push_back(m_model.SpanOf(target));
    }
    Apply(spans, command);
    if (!SelectByUser(target))
        return Alive::No;
    return Report();
}

Alive TreeController::SpaceMany(Qt::KeyboardModifiers modifiers) {
    NodeData* current = m_model.Current();
    if (!current || !Selectable(current))
        return Alive::Yes;
    const Command command =
        CommandFor(m_options.selectionMode, Input::Space, modifiers, false, m_options.dragNodes);
    if (command & Flag::Current)
        Apply(RangeTo(current, current), command);
    else
        Apply({m_model.SpanOf(current)}, command);
    return Report();
}

Alive TreeController::SelectAllByUser() {
    const std::int32_t rows = m_model.RowCount();
    if (m_options.selectionMode == TreeView::NoSelection || rows == 0)
        return Alive::Yes;
    Apply(m_model.SpansOfRows(0, rows - 1), Flag::ClearAndSelect);
    return Report();
}

Alive TreeController::TypeAheadMany(NodeData* found) {
    if (!Selectable(found))
        return Alive::Yes;
    const Command command = CommandFor(m_options.selectionMode, Input::Search, {}, m_model.IsSelected(found),
                                       m_options.dragNodes);
    // As a click: the node found is where the next range starts.
    m_model.SetAnchor(found);
    Apply({m_model.SpanOf(found)}, command);
    if (!SelectByUser(found))
        return Alive::No;
    return Report();
}

} // namespace OndoTreeView
