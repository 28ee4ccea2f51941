#pragma once
// The small event objects the tree view hands to the handlers of the signals that may veto or
// change what follows: an expand or collapse, a key, a label edit, the start of a drag.

#include <OndoTreeView/node.h>
#include <OndoTreeView/ondotreeview_export.h>

#include <QList>
#include <QString>
#include <Qt>
#include <memory>

class QKeyEvent;
class QMimeData;

namespace OndoTreeView {

/// What every tree view event carries: the node it is about (null when none) and whether the tree
/// goes on with what it was about to do. An event starts accepted; a handler that calls ignore()
/// vetoes the outcome that the signal's documentation names (the expansion, the key's effect, the
/// edit, the drag). Events are made by the tree and live only while their signal is emitted.
class ONDOTREEVIEW_EXPORT TreeViewEvent {
public:
    /// An accepted event about `node`.
    explicit TreeViewEvent(const Node& node = Node());
    virtual ~TreeViewEvent();
    TreeViewEvent(const TreeViewEvent&) = delete;
    TreeViewEvent& operator=(const TreeViewEvent&) = delete;

    /// The node the event is about; null when it is about none.
    Node node() const;
    /// True unless a handler vetoed the outcome.
    bool isAccepted() const;
    /// Sets whether the tree goes on: false vetoes.
    void setAccepted(bool accepted);
    /// Lets the outcome happen (the default).
    void accept() { setAccepted(true); }
    /// Vetoes the outcome.
    void ignore() { setAccepted(false); }

protected:
    /// The state of every event kind, kept behind one pointer so later kinds add to it freely.
    struct Private;
    std::unique_ptr<Private> d; ///< the event's state
};

/// A node about to expand or collapse by the user's hand (or assistive technology's). Ignoring it
/// keeps the node as it is.
class ONDOTREEVIEW_EXPORT NodeEvent : public TreeViewEvent {
public:
    /// An accepted event about `node`.
    explicit NodeEvent(const Node& node);
};

/// A key pressed on the tree, before it has any effect. Ignoring it swallows the key: the tree
/// does nothing with it and no characterTyped() follows.
class ONDOTREEVIEW_EXPORT KeyEvent : public TreeViewEvent {
public:
    /// Wraps the widget's key event, which outlives this one.
    explicit KeyEvent(const QKeyEvent* event);
    /// The Qt key code (Qt::Key).
    int key() const;
    /// The modifiers held with the key.
    Qt::KeyboardModifiers modifiers() const;
    /// The characters the key types; empty for none.
    QString text() const;
    /// The key event as the widget received it.
    const QKeyEvent* keyEvent() const;
};

/// A label edit about to start (its text is the node's caption) or finished (its text is what the
/// user typed, and a handler may change it). Ignoring the first keeps the editor closed; ignoring
/// the second keeps the old caption.
class ONDOTREEVIEW_EXPORT LabelEditEvent : public TreeViewEvent {
public:
    /// An accepted edit of `node`'s caption with `text`.
    LabelEditEvent(const Node& node, const QString& text);
    /// The caption the node takes when the event stays accepted.
    QString text() const;
    /// Changes the caption the node takes.
    void setText(const QString& text);
};

/// A pressed node dragged past the drag distance, before the drag starts. The handler may add to
/// the data and narrow the actions; ignoring the event, or leaving no action, starts no drag.
class ONDOTREEVIEW_EXPORT DragStartEvent : public TreeViewEvent {
public:
    /// An accepted drag of `node` alone carrying `data` (owned by the tree), allowing `actions`.
    DragStartEvent(const Node& node, QMimeData* data, Qt::DropActions actions);
    /// An accepted drag pressed on `node` that takes `nodes` (in display order) along.
    DragStartEvent(const Node& node, const QList<Node>& nodes, QMimeData* data, Qt::DropActions actions);
    /// The nodes dragged, in display order: every selected node when the press was on one of them,
    /// else the pressed node alone. node() is the node pressed on.
    QList<Node> nodes() const;
    /// The data the drag carries: the dragged nodes' captions as text and their keys under
    /// "application/x-ondo-treeview-node", one line each, in the order of nodes().
    QMimeData* mimeData() const;
    /// The actions the drag allows; copy and move unless a handler narrowed them.
    Qt::DropActions supportedActions() const;
    /// Sets the actions the drag allows.
    void setSupportedActions(Qt::DropActions actions);
};

} // namespace OndoTreeView
