#pragma once
// The tree view's controller: what the user's mouse and keys do. It follows a press until its
// release (the gesture state machine whose order of events treeview.h documents), selects,
// expands, collapses and checks nodes as the user does (with single expand and history style),
// searches by type-ahead, decides when a press becomes a drag, and times the second click that
// opens the label editor. It raises every event through its host, the widget, which owns it, and
// knows nothing of the widget's platform: positions are viewport pixels, buttons and keys Qt's.
// In the modes that select many nodes it applies Qt's item views' selection commands to the store
// (treecontroller_selection.cpp).

#include "ondotreeview/callout.h"
#include "ondotreeview/selectionset.h"
#include "ondotreeview/treelayout.h"
#include "ondotreeview/treelistener.h"
#include "ondotreeview/treemodel.h"
#include "ondotreeview/typeahead.h"
#include <OndoTreeView/node.h>
#include <OndoTreeView/treeview.h>

#include <QItemSelectionModel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <Qt>
#include <cstdint>
#include <utility>

namespace OndoTreeView {

// One event the controller raises. The host raises it as its signal to the caller's handlers and
// reports back `cancel` for the requests (ExpandRequested, CollapseRequested).
struct TreeEvent {
    // Named after the signals they raise.
    enum class Type {
        MousePressed,  // button, modifiers, pos
        MouseReleased, // button, modifiers, pos
        MouseMoved,    // buttons, modifiers, pos
        Clicked,
        DoubleClicked,
        NodeClicked,
        NodeDoubleClicked,
        NodeRightClicked,
        NodeCheckToggled,
        Activated,
        ExpandRequested, // may cancel
        FetchChildren,   // an on-demand node is about to open: its children are to be added now
        Expanded,
        CollapseRequested, // may cancel
        Collapsed,
        SelectedNodeChanged,
    };
    explicit TreeEvent(Type t, Node n = Node()) : type(t), node(std::move(n)) {}
    // A mouse event; `button` for MousePressed and MouseReleased, `buttons` for MouseMoved.
    static TreeEvent Mouse(Type t, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers, QPoint pos) {
        TreeEvent e(t);
        e.button = button;
        e.buttons = buttons;
        e.modifiers = modifiers;
        e.pos = pos;
        return e;
    }

    Type type;
    Node node;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPoint pos; // viewport pixels
    bool cancel = false;
    bool byKeyboard = false; // NodeRightClick: raised by the Menu key or Shift+F10, not a click
};

// What the controller needs of the widget that owns it. The members that answer Alive call out
// (see callout.h); the others never do.
class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // Raises the event to the caller's handlers.
    virtual Alive Raise(TreeEvent& event) = 0;
    virtual bool HasFocus() const = 0;
    // The style activates a node on a single click (QStyle::SH_ItemView_ActivateItemOnSingleClick).
    virtual bool ActivatesOnSingleClick() const = 0;
    virtual void ScrollToNode(NodeData* node) = 0;
    virtual void SetTopRow(std::int32_t row) = 0;
    // The node's row changed its looks (shown hot or not).
    virtual void RepaintNode(const NodeData* node) = 0;
    virtual bool Editing() const = 0;
    virtual Alive StartLabelEdit(NodeData* node) = 0;
    virtual Alive CommitLabelEdit() = 0;
    // The followed press on `node`, pressed at `pressPos`, became a drag.
    virtual Alive StartDrag(const Node& node, QPoint pressPos) = 0;
    // Raises the changes of the selection and the current node made since the last report.
    virtual Alive ReportSelection() = 0;
};

// The behaviours of the tree's settings that the controller follows.
struct ControllerOptions {
    bool singleExpand = false; // selecting expands, and the previous selection's branch collapses
    bool historyStyle = false; // a click toggles; expanding collapses the expanded siblings
    bool labelEdit = false;    // a second click on the selection, or F2, edits its caption
    bool checkBoxes = false;   // Space and clicks toggle check boxes
    bool dragNodes = false;    // a pressed node moved past the drag distance starts a drag
    bool hotTracking = false;  // the row under the pointer is hot
    TreeView::SelectionMode selectionMode = TreeView::SingleSelection;
};

// The button press being followed until its release.
struct PressState {
    Node node; // the node pressed on, if any
    Qt::MouseButton button = Qt::NoButton;
    QPoint pos;                 // viewport pixels
    std::int32_t part = 0;      // the HitPart pressed on
    bool clicks = false;        // the release may raise nodeClicked() and clicked()
    bool editOnRelease = false; // the press was on the caption of the already selected node
    bool pinned = false;        // the press was on a pinned ancestor's row (TreeLayout::PinnedAt)
    // In the modes that select many: what the release selects when the press left the selection as
    // it was (a press on a selected node, or below the rows), as Qt's item views do.
    QItemSelectionModel::SelectionFlags onRelease = QItemSelectionModel::NoUpdate;
    // What a sweep does to the rows it passes when the press toggled: Select or Deselect.
    QItemSelectionModel::SelectionFlags sweepFlag = QItemSelectionModel::NoUpdate;
    bool sweeps = false;           // the pointer moved with the button held and swept rows
    bool sweepsFromAnchor = false; // the press extended from the anchor, and so does its sweep
    std::int32_t sweptTo = -1;     // the row the sweep reached last
    bool active() const { return button != Qt::NoButton; }
};

class TreeController {
public:
    TreeController(QObject* widget, TreeModel& model, const TreeLayout& layout, ControllerHost& host);
    // Stops watching the store; its owner calls this before the store goes.
    void Detach();
    TreeController(const TreeController&) = delete;
    TreeController& operator=(const TreeController&) = delete;

    void SetOptions(const ControllerOptions& options) { m_options = options; }
    const ControllerOptions& Options() const { return m_options; }

    // The widget's mouse input, in viewport pixels. A double click is the second press of a left
    // double click.
    Alive Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos, bool doubleClick);
    Alive Release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    Alive Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    // A key's own effect, after the key's signals were raised; `typed` is false when a handler
    // swallowed the character. `handled` is set false when the key is none of the tree's.
    Alive Key(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool typed, bool& handled);

    // What the user's select, expand, collapse and check do, with their events. Assistive
    // technology acts through these too.
    Alive SelectByUser(NodeData* node, bool singleExpand = true);
    // With `fetch` false (expand all) an on-demand node opens only with the children it has.
    Alive ExpandByUser(NodeData* node, bool fetch = true);
    // Node::setExpanded(true): no events, but an on-demand node fetches its children first.
    Alive ExpandByCode(NodeData* node);
    Alive CollapseByUser(NodeData* node);
    Alive ToggleByUser(NodeData* node);
    Alive ExpandAllByUser(NodeData* node);
    Alive ToggleCheckByUser(NodeData* node);
    // Up, Down, Home, End, PageUp and PageDown, with the modifiers held.
    Alive MoveSelection(int key, Qt::KeyboardModifiers modifiers = {});
    // Whether the mode lets the user select more than one node (or none at all): the commands of
    // treecontroller_selection.cpp apply, and the current node is not the selection.
    bool SelectsMany() const { return m_options.selectionMode != TreeView::SingleSelection; }

    // The row under the pointer while hot tracking; none when it leaves.
    NodeData* Hot() const { return m_hot.data_ptr(); }
    // Whether the user can select the node: it is enabled and selectable.
    static bool Selectable(const NodeData* node) {
        return !node->Has(kDisabled) && !node->Has(kNotSelectable);
    }
    void SetHot(NodeData* node);

    const PressState& Press() const { return m_press; }
    // Ends the followed press: no click, drag or edit follows it.
    void DropPress();
    // A modal loop took input while a handler ran: the followed press is over.
    void NoteModalInput();
    // Nodes left the tree: holds on them go.
    void DropRemoved();
    // Bumped whenever the followed press is dropped; a gesture that sees it change is over.
    std::uint64_t Gesture() const { return m_gesture; }

    TypeAhead& TypeAheadSearch() { return m_typeAhead; }
    // Loads the children of a node marked as having children on demand without opening it (a
    // search reaching it): fetchChildren() as for an expansion by code.
    Alive FetchForSearch(const Node& node) {
        bool opens = false;
        return Fetch(node, opens);
    }
    // Whether a second click's label editor is waiting for the double-click interval to pass.
    bool EditPending() const { return m_editTimer.isActive(); }

private:
    Alive Raise(TreeEvent::Type type, const Node& node = Node());
    // The Menu key or Shift+F10: NodeRightClick for the selection, scrolled into view first.
    Alive ContextMenuKey();
    // Raises FetchChildren for an on-demand node; `opens` is set false when the node is not to
    // open after all (the handler added no children or removed the node).
    Alive Fetch(const Node& node, bool& opens);
    // Starts following a press; `goes` is set false when a handler of its mousePressed() ended it.
    Alive BeginPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos, bool& goes);
    Alive CollapseBranchOf(const Node& previous, const Node& node);
    // The row a navigation key leads to from the current node; null for none.
    NodeData* KeyTarget(int key);

    // The modes that select many (treecontroller_selection.cpp). A command is Qt's
    // (QItemSelectionModel::SelectionFlags); one with Current replaces what the last command
    // changed instead of adding to it, as Qt's selection model's current selection does.
    using Command = QItemSelectionModel::SelectionFlags;
    void Apply(const SelectionSet::Spans& spans, Command command);
    // The shown rows from the anchor (or `fallback` without one) to `node`, across levels.
    SelectionSet::Spans RangeTo(NodeData* node, NodeData* fallback);
    // Whether `node` is the one node selected, as a second click that edits asks (in
    // SingleSelection the current node always is).
    bool SelectedAlone(const NodeData* node) const {
        return !SelectsMany() || (m_model.Selection().Count() == 1 && m_model.IsSelected(node));
    }
    // A left press on `node`, and its release over `over` (the pressed node itself when sameNode).
    Alive PressMany(const Node& node, Qt::KeyboardModifiers modifiers);
    Alive ReleaseMany(const PressState& press, NodeData* over, bool sameNode,
                      Qt::KeyboardModifiers modifiers);
    // The pointer, with the left button held, is over `node`: the sweep reaches its row.
    Alive Sweep(NodeData* node, Qt::KeyboardModifiers modifiers);
    // A key made `target` current: what it selects, then the current node's move.
    Alive KeyMoveMany(NodeData* target, Qt::KeyboardModifiers modifiers);
    // Space and Ctrl+Space on the current node; Ctrl+A; a node type-ahead found.
    Alive SpaceMany(Qt::KeyboardModifiers modifiers);
    Alive SelectAllByUser();
    Alive TypeAheadMany(NodeData* found);
    // The selection's and the current node's changes, raised.
    Alive Report() { return m_host.ReportSelection(); }

    // Watches the store for the changes made outside the commands (by code, or rows inserted,
    // removed or moved): after one, what the last command changed is no longer known.
    class StoreWatch : public TreeListener {
    public:
        explicit StoreWatch(TreeController& c) : m_c(c) {}
        void NodeInserted(NodeData*, std::int32_t) override { m_c.ForgetCommand(); }
        void RowsInserted(NodeData*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
            m_c.ForgetCommand();
        }
        void NodeMoved(NodeData*, std::int32_t, std::int32_t) override { m_c.ForgetCommand(); }
        void RowsRemoved(NodeData*, bool, std::int32_t, std::int32_t) override { m_c.ForgetCommand(); }
        void Cleared() override { m_c.ForgetCommand(); }
        void RowsReset() override { m_c.ForgetCommand(); }
        void ExpansionChanged(NodeData*, std::int32_t) override {}
        void CurrentChanged(NodeData*, NodeData*) override {}
        void SelectionSpansChanged(const SelectionSet::Spans&, const SelectionSet::Spans&) override {
            if (!m_c.m_applying)
                m_c.ForgetCommand();
        }
        void NodeChanged(NodeData*, NodeChange) override {}

    private:
        TreeController& m_c;
    };
    void ForgetCommand() { m_lastCommand = {}; }

    TreeModel& m_model;
    const TreeLayout& m_layout;
    ControllerHost& m_host;
    ControllerOptions m_options;
    PressState m_press;
    std::uint64_t m_gesture = 0;
    Node m_hot;
    QTimer m_editTimer; // the second click on the selection opens the editor unless a double click comes
    Node m_editPending;
    TypeAhead m_typeAhead;
    // What the last command selected and deselected, while it is known (see Apply()).
    struct LastCommand {
        bool known = false;
        SelectionSet::Spans selected;
        SelectionSet::Spans deselected;
    } m_lastCommand;
    bool m_applying = false; // the store's selection changes are Apply()'s own
    StoreWatch m_watch{*this};
};

} // namespace OndoTreeView
