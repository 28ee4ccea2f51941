#pragma once
// OndoTreeView::Node: a cheap value handle on one node of a tree, or on none. It keeps its node's
// record alive, so it stays safe after the node is removed: reads answer what the record still
// knows, and every change that needs the node in a tree returns false and does nothing.

#include <OndoTreeView/color.h>
#include <OndoTreeView/ondotreeview_export.h>
#include <OndoTreeView/rowstate.h>

#include <QFont>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class QObject;

namespace OndoTreeView {

struct NodeData;

/// A handle on a node. Copying it is cheap (one reference count); two handles are equal when they
/// refer to the same node. The record behind it is the handle's private data: it holds the node's
/// state, so a later version may add to it without changing this class's layout.
///
/// A null handle refers to no node. A removed node (deleted, cleared, or its tree destroyed) keeps
/// its text, key and formatting for reading; it has no parent and no children, and every setter
/// that would change the tree (expansion, selection, check state, ensureVisible, remove) returns
/// false. Formatting setters on a removed node still store the value, since they touch nothing but
/// the node's own record.
class ONDOTREEVIEW_EXPORT Node {
public:
    /// A null handle.
    Node() = default;
    /// A handle on a record; for the tree's own use (callers get nodes from the tree).
    explicit Node(NodeData* data);
    /// Another handle on the same node.
    Node(const Node& other);
    /// Takes over the other handle's node; `other` becomes null.
    Node(Node&& other) noexcept;
    /// Makes this handle refer to the node `other` refers to.
    Node& operator=(Node other) noexcept;
    /// Lets go of the node; the last handle on a removed node frees its record.
    ~Node();

    /// True for a handle on no node.
    bool isNull() const { return m_data == nullptr; }
    /// True for a handle on a node, in its tree or removed.
    explicit operator bool() const { return m_data != nullptr; }
    /// True when both handles refer to the same node, or both are null.
    bool operator==(const Node& other) const { return m_data == other.m_data; }
    /// True when the handles refer to different nodes.
    bool operator!=(const Node& other) const { return m_data != other.m_data; }
    /// True once the node has left its tree.
    bool isRemoved() const;
    /// The widget showing the node's tree; null for a null or removed node.
    QObject* tree() const;

    /// The node's caption; empty for a null handle.
    QString text() const;
    /// Sets the node's caption. Returns false, doing nothing, for a null handle.
    bool setText(const QString& text) const;
    /// The key the node was added with; empty for none and for a null handle.
    QString key() const;
    /// The parent node; null for a root node, a removed node or a null handle.
    Node parent() const;
    /// The number of the node's children; 0 for a removed node or a null handle.
    int childCount() const;
    /// The node's 0-based position among its siblings; -1 for a removed node or a null handle.
    int position() const;
    /// The child at a 0-based position; null when out of range.
    Node child(int position) const;

    /// True when the node shows its children.
    bool isExpanded() const;
    /// Expands or collapses the node. Expanding a node with children on demand raises its tree's
    /// fetchChildren() first; the node opens only if it then has children (or was marked again).
    bool setExpanded(bool expanded) const;
    /// True while the node is marked as having children not yet loaded: it shows an expand button,
    /// and its tree raises fetchChildren() when it is about to open.
    bool childrenOnDemand() const;
    /// Marks the node as having children to load when it opens, or clears the mark. Marking a
    /// node without children collapses it, so that its next expansion fetches.
    bool setChildrenOnDemand(bool onDemand) const;
    /// True when the node is selected (in SingleSelection: it is its tree's current node).
    bool isSelected() const;
    /// True when the filter that stands hides the node (TreeView, "Filters"); false while none
    /// stands, and for a row of a virtual branch, which shows unfiltered.
    bool isFilteredOut() const;
    /// Selects or deselects the node. In SingleSelection selecting makes it the current node and
    /// the selection, and deselecting the current node leaves none; in the modes that select many,
    /// the other nodes and the current node stay. Raises the tree's selectionChanged() and
    /// currentNodeChanged(), as every change of the selection does, and no other signal.
    bool setSelected(bool selected) const;
    /// True when the node's check box is checked (checkState() is Qt::Checked).
    bool isChecked() const;
    /// Checks or unchecks the node's check box: setCheckState() with Qt::Checked or Qt::Unchecked.
    /// Returns false, doing nothing, when the node is not in a tree.
    bool setChecked(bool checked) const;
    /// The node's check state: its own under IndependentChecks; under LinkedChecks a node with
    /// children is Checked when all of them are, Unchecked when none is, else PartiallyChecked
    /// (see TreeView::checkMode). O(depth) under LinkedChecks.
    Qt::CheckState checkState() const;
    /// Sets the node's check state and raises the tree's checkStateChanged() for each change (and
    /// no other signal). Under LinkedChecks the whole subtree takes the state (O(depth)), and
    /// PartiallyChecked is refused for a node with children, whose partial state follows from
    /// theirs. Returns false, doing nothing, when the node is not in a tree or refuses the state.
    bool setCheckState(Qt::CheckState state) const;
    /// Expands the node's ancestors and scrolls its row into view. Returns false when the node is
    /// not in a tree.
    bool ensureVisible() const;
    /// Removes the node with its whole subtree. Returns false, removing nothing, when the node is
    /// not in a tree, when it is a row of a virtual branch (its source removes it, telling the
    /// tree by TreeView::removeVirtualRows()), or while a row source answers.
    bool remove() const;

    /// The node's image: an index into the tree's image source; -1 for none.
    int image() const;
    /// Sets the node's image. Returns false for a null handle.
    bool setImage(int image) const;
    /// The image drawn while the node is selected; -1: the node's image() then too.
    int selectedImage() const;
    /// Sets the image drawn while the node is selected (-1: its image()). Returns false for a null
    /// handle.
    bool setSelectedImage(int image) const;

    /// The node's back color in a row state: its own where set, else the tree's for that state;
    /// a hot row without a hot back color keeps the node's normal one. A node no longer in a tree
    /// answers with the colors of a new tree where it has none of its own.
    Color backgroundColor(RowState state = RowState::Normal) const;
    /// The node's text color in a row state, found as backgroundColor() is.
    Color foregroundColor(RowState state = RowState::Normal) const;
    /// True once a back color was assigned for the state, even the tree's own value.
    bool hasBackgroundColor(RowState state = RowState::Normal) const;
    /// True once a text color was assigned for the state, even the tree's own value.
    bool hasForegroundColor(RowState state = RowState::Normal) const;
    /// Sets the node's back color for a row state; a color that is none is drawn as the tree's
    /// color for the state. Returns false for a null handle.
    bool setBackgroundColor(const Color& color, RowState state = RowState::Normal) const;
    /// Sets the node's text color for a row state, as setBackgroundColor() does.
    bool setForegroundColor(const Color& color, RowState state = RowState::Normal) const;

    /// True when the node has a font of its own; false: it is drawn in the tree's.
    bool hasFont() const;
    /// The node's own font; a default QFont when it has none.
    QFont font() const;
    /// Sets the node's font (none: the tree's). The tag is the caller's own object for the font,
    /// handed back by fontTag() as given. Returns false for a null handle.
    bool setFont(const QFont* font, std::shared_ptr<void> tag = {}) const;
    /// The tag given with the node's font; null when none was given.
    std::shared_ptr<void> fontTag() const;
    /// True when the caption is drawn bold.
    bool isBold() const;
    /// Draws the caption bold, or not. Returns false for a null handle.
    bool setBold(bool bold) const;
    /// True when the node shows no check box even in a tree with check boxes.
    bool isCheckBoxHidden() const;
    /// Hides or shows the node's check box. Returns false for a null handle.
    bool setCheckBoxHidden(bool hidden) const;
    /// Shown after the caption, in parentheses, where the tree numbers items; 0 shows none.
    std::int32_t itemNumber() const;
    /// Sets the number shown after the caption (0: none). Returns false for a null handle.
    bool setItemNumber(std::int32_t number) const;
    /// The tip shown when the pointer rests on the node's row; empty for none. It is shown as
    /// QWidget::setToolTip() shows one (rich text when it looks like it).
    QString toolTip() const;
    /// Sets the node's tool tip (empty: none). Returns false for a null handle.
    bool setToolTip(const QString& tip) const;
    /// The text a status bar shows while the pointer is over the node's row (a QStatusTipEvent sent
    /// to the tree, as Qt's item views send one); empty for none.
    QString statusTip() const;
    /// Sets the node's status tip (empty: none). Returns false for a null handle.
    bool setStatusTip(const QString& tip) const;

    /// Moves the node with its subtree to `position` among `parent`'s children (null: the root
    /// nodes; -1: the end); its handles, key, selection, check mark and expansion stay. False,
    /// changing nothing, when the node or `parent` is not in the node's tree, when `parent` is the
    /// node or below it, or when either is a row of a virtual branch (TreeView::moveNodes() says
    /// more).
    bool moveTo(const Node& parent, int position = -1) const;

    /// The caller's data for `role` (meant for Qt::UserRole and above); invalid when none was set.
    QVariant data(int role) const;
    /// Keeps `value` for `role`; an invalid value drops it. A node without data costs nothing for
    /// it. False for a null node.
    bool setData(int role, const QVariant& value) const;

    /// The record behind the handle, for the tree's own use.
    NodeData* data_ptr() const { return m_data; }

private:
    Color colorOf(int role) const;
    bool setColor(int role, const Color& color) const;

    NodeData* m_data = nullptr;
};

} // namespace OndoTreeView
