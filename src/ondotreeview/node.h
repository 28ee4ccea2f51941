#pragma once
// OndoTreeView::Node: a cheap value handle on one node of a tree, or on none. It keeps its node's
// record alive, so it stays safe after the node is removed: reads answer what the record still
// knows, and every change that needs the node in a tree returns false and does nothing.

#include "ondotreeview/colour.h"
#include "ondotreeview/nodecolours.h"

#include <QFont>
#include <QString>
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
class Node {
public:
    Node() = default;
    /// A handle on a record; for the tree's own use (callers get nodes from the tree).
    explicit Node(NodeData* data);
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(Node other) noexcept;
    ~Node();

    bool isNull() const { return m_data == nullptr; }
    explicit operator bool() const { return m_data != nullptr; }
    bool operator==(const Node& other) const { return m_data == other.m_data; }
    bool operator!=(const Node& other) const { return m_data != other.m_data; }
    /// True once the node has left its tree.
    bool isRemoved() const;
    /// The widget showing the node's tree; null for a null or removed node.
    QObject* tree() const;

    QString text() const;
    bool setText(const QString& text) const;
    QString key() const;
    /// The parent node; null for a root node, a removed node or a null handle.
    Node parent() const;
    int childCount() const;
    /// The node's 0-based position among its siblings; -1 for a removed node or a null handle.
    int position() const;
    /// The child at a 0-based position; null when out of range.
    Node child(int position) const;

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
    bool isSelected() const;
    /// Selects the node, or clears the selection when it is the selected node and `selected` is
    /// false. Raises no signal: a change made by code is the caller's own.
    bool setSelected(bool selected) const;
    bool isChecked() const;
    bool setChecked(bool checked) const;
    /// Expands the node's ancestors and scrolls its row into view.
    bool ensureVisible() const;
    /// Removes the node with its whole subtree.
    bool remove() const;

    int image() const; ///< index into the tree's image source; -1 for none
    bool setImage(int image) const;
    int selectedImage() const; ///< -1: the node's image also when selected
    bool setSelectedImage(int image) const;

    /// The node's colour in a row state: its own where set, else the tree's for that state. A
    /// removed node answers with the tree colours it was given when it was made.
    Colour backColour(RowState state = RowState::Normal) const;
    Colour foreColour(RowState state = RowState::Normal) const;
    /// True once a colour was assigned for the state, even the tree's own value.
    bool hasBackColour(RowState state = RowState::Normal) const;
    bool hasForeColour(RowState state = RowState::Normal) const;
    bool setBackColour(const Colour& colour, RowState state = RowState::Normal) const;
    bool setForeColour(const Colour& colour, RowState state = RowState::Normal) const;

    /// The node's own font; hasFont() false: the tree's.
    bool hasFont() const;
    QFont font() const;
    /// Sets the node's font (none: the tree's). The tag is the caller's own object for the font,
    /// handed back by fontTag() as given.
    bool setFont(const QFont* font, std::shared_ptr<void> tag = {}) const;
    std::shared_ptr<void> fontTag() const;
    bool isBold() const;
    bool setBold(bool bold) const;
    /// True when the node shows no check box even in a tree with check boxes.
    bool isCheckBoxHidden() const;
    bool setCheckBoxHidden(bool hidden) const;
    /// Shown after the caption, in parentheses, where the tree numbers items; 0 shows none.
    std::int32_t itemNumber() const;
    bool setItemNumber(std::int32_t number) const;

    /// The record behind the handle, for the tree's own use.
    NodeData* data_ptr() const { return m_data; }

private:
    Colour colourOf(int role) const;
    bool setColour(int role, const Colour& colour) const;

    NodeData* m_data = nullptr;
};

} // namespace OndoTreeView
