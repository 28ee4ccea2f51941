#pragma once
// The tree view's controller: what the user's mouse and keys do. It follows a press until its
// release (the gesture state machine whose order of events treeview.h documents), selects,
// expands, collapses and checks nodes as the user does (with single expand and history style),
// searches by type-ahead, decides when a press becomes a drag, and times the second click that
// opens the label editor. It raises every event through its host, the widget, which owns it, and
// knows nothing of the widget's platform: positions are viewport pixels, buttons and keys Qt's.

#include "ondotreeview/callout.h"
#include "ondotreeview/treelayout.h"
#include "ondotreeview/treemodel.h"
#include "ondotreeview/typeahead.h"
#include <OndoTreeView/node.h>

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
    bool active() const { return button != Qt::NoButton; }
};

class TreeController {
public:
    TreeController(QObject* widget, TreeModel& model, const TreeLayout& layout, ControllerHost& host);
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
    // Up, Down, Home, End, PageUp and PageDown.
    Alive MoveSelection(int key);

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
};

} // namespace OndoTreeView
